/*
 * Exercises the ad, analytics and link recorders and the settings loader against a live engine,
 * with real files and real child processes where the behaviour depends on them. Each test makes
 * its service after the fixture's engine and then checks two things: what the service recorded,
 * and what reached the engine's log. The services are not handed the engine, yet their frame
 * numbers and warnings come from it, so one has to exist first. The tests that really open links
 * put a folder of small shell scripts at the front of PATH, wait for those scripts to finish and
 * read back the journal they wrote.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/services/recording_services.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using vel::test::TempDir;

// A file that is missing or cannot be opened gives an empty list, not an error. The newline that
// ends the last line adds no empty entry.
std::vector<std::string> readLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Replaces whatever the file held. The stream is a temporary, so the file is flushed and closed
// before the function returns; the scripts written this way are run soon after, and Linux refuses
// to execute a file still open for writing.
void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

// Counts log lines, not occurrences: a line holding the text twice adds one. The whole log since
// the engine was made is searched, so callers pass text that only the expected line would hold.
std::size_t warningsContaining(vel::Engine& engine, const std::string& part) {
  std::size_t n = 0;
  for (const auto& line : engine.logRecord().lines()) n += line.find(part) != std::string::npos;
  return n;
}

// GoogleTest builds a new fixture for each test, so the log and the frame count start afresh and
// exact totals can be checked. A service declared in a test body is destroyed before this engine.
class ServicesTest : public ::testing::Test {
 protected:
  vel::Engine engine{vel::EngineConfig{}};
};

// ---- Ads -----------------------------------------------------------------------------------

TEST_F(ServicesTest, AdsRecordEveryCallWithItsFrameAndShowOnlyWhenReady) {
  vel::RecordingAds ads;
  // Two frames pass before the first call, so that the frame checked at the end is 2 and not a
  // zero that an unset field could also show.
  engine.runFrames(2);
  ads.initialize();
  ads.showTopBanner();
  EXPECT_TRUE(ads.bannerShown());
  engine.frame();
  ads.hideBanner();
  EXPECT_FALSE(ads.bannerShown());

  EXPECT_TRUE(ads.interstitialReady());
  ads.showInterstitial();
  ads.setReady(vel::AdKind::Interstitial, false);
  EXPECT_FALSE(ads.interstitialReady());
  // Not ready any more: the call is still recorded, but the shown count stays at 1.
  ads.showInterstitial();
  EXPECT_EQ(ads.shownCount(vel::AdKind::Interstitial), 1);

  ads.setReady(vel::AdKind::AppOpen, false);
  ads.showAppOpen();
  ads.setReady(vel::AdKind::AppOpen, true);
  ads.showAppOpen();
  EXPECT_EQ(ads.shownCount(vel::AdKind::AppOpen), 1);

  ads.showTopMediumRectangle();
  EXPECT_TRUE(ads.mediumRectangleShown());
  ads.hideMediumRectangle();
  EXPECT_FALSE(ads.mediumRectangleShown());

  // Refused shows and readiness questions are in the list too; setReady, bannerShown and
  // shownCount leave no entry.
  std::vector<std::string> calls;
  for (const auto& r : ads.requests()) calls.emplace_back(r.call);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "initialize", "showTopBanner", "hideBanner", "interstitialReady",
                       "showInterstitial", "interstitialReady", "showInterstitial", "showAppOpen",
                       "showAppOpen", "showTopMediumRectangle", "hideMediumRectangle"}));
  EXPECT_EQ(ads.requests().front().frame, 2u);
  // Entry 2 is hideBanner, called after one more engine.frame(), hence 2 + 1 = 3.
  EXPECT_EQ(ads.requests()[2].frame, 3u);
}

TEST_F(ServicesTest, RewardedVideoReportsItsOutcomeAtOnceOrWhenCompleted) {
  vel::RecordingAds ads;
  std::vector<bool> outcomes;
  auto handler = [&](bool watched) { outcomes.push_back(watched); };

  // With nothing set up, a rewarded video is ready, counts as watched and reports inside the call,
  // which gives the first true.
  ads.showRewarded(handler);
  ads.setRewardedWatched(false);
  ads.showRewarded(handler);
  EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));

  // Held: nothing until the video closes.
  ads.setRewardedWatched(true);
  ads.setRewardedReportsAtOnce(false);
  ads.showRewarded(handler);
  EXPECT_EQ(outcomes.size(), 2u);
  ads.completePendingRewarded();
  EXPECT_EQ(outcomes, (std::vector<bool>{true, false, true}));
  ads.completePendingRewarded();  // reported once only
  EXPECT_EQ(outcomes.size(), 3u);

  // Not ready: not shown and never reported.
  ads.setReady(vel::AdKind::Rewarded, false);
  EXPECT_FALSE(ads.rewardedReady());
  ads.showRewarded(handler);
  ads.completePendingRewarded();
  EXPECT_EQ(outcomes.size(), 3u);
  // Three were shown: the watched one, the unwatched one and the held one. The request made while
  // not ready is not counted.
  EXPECT_EQ(ads.shownCount(vel::AdKind::Rewarded), 3);
}

// ---- Analytics -----------------------------------------------------------------------------

TEST_F(ServicesTest, AnalyticsAppendOneJsonLinePerEntry) {
  TempDir dir;
  const fs::path file = dir.path() / "analytics.jsonl";
  {
    // The scope ends this recorder before the next one opens the same path, as between two runs of
    // the game. initialize() adds no line, so two lines come from here and four from the second
    // recorder.
    vel::RecordingAnalytics analytics(file);
    analytics.initialize();
    analytics.record(vel::Progression::Start, "Level Start 3");
    analytics.record("Main Menu Start");
  }
  vel::RecordingAnalytics again(file);  // a later run appends
  again.record(vel::Progression::Complete, "Level Complete 3");
  again.record(vel::Progression::Fail, "Level Fail 4");
  again.record("say \"hi\"\nback\\slash");
  // The byte ff never occurs in UTF-8, and e2 82 is the start of a three-byte letter cut short by
  // the space: those two bytes become one replacement, not two. In these literals the space after
  // a hex escape also ends it; a hex digit there would be read as part of the escape.
  again.record("bad \xff byte, cut \xe2\x82 letter, \x01 control, \xe2\x82\xac kept");

  EXPECT_EQ(readLines(file),
            (std::vector<std::string>{
                R"({"kind":"progression","status":"start","name":"Level Start 3"})",
                R"({"kind":"event","name":"Main Menu Start"})",
                R"({"kind":"progression","status":"complete","name":"Level Complete 3"})",
                R"({"kind":"progression","status":"fail","name":"Level Fail 4"})",
                R"({"kind":"event","name":"say \"hi\"\nback\\slash"})",
                // Each invalid part becomes one U+FFFD; a whole letter is written as it is.
                "{\"kind\":\"event\",\"name\":\"bad \xef\xbf\xbd byte, cut \xef\xbf\xbd "
                "letter, \\u0001 control, \xe2\x82\xac kept\"}"}));
  // Entries belong to the recorder, not the file: the two lines of the earlier run are not among
  // them.
  ASSERT_EQ(again.entries().size(), 4u);
  EXPECT_TRUE(again.entries()[0].progression);
  EXPECT_EQ(again.entries()[0].status, vel::Progression::Complete);
  EXPECT_FALSE(again.entries()[2].progression);
}

TEST_F(ServicesTest, AnalyticsKeepRecordingAndWarnOnceWhenTheFileCannotBeWritten) {
  TempDir dir;
  // The parent folder is never created, so the file cannot be opened for either record.
  const fs::path file = dir.path() / "missing-folder" / "analytics.jsonl";
  vel::RecordingAnalytics analytics(file);
  analytics.record(vel::Progression::Start, "Level Start 1");
  analytics.record("Main Menu Start");
  EXPECT_EQ(analytics.entries().size(), 2u);
  EXPECT_EQ(warningsContaining(engine, file.string()), 1u);
}

// ---- Links ---------------------------------------------------------------------------------

TEST_F(ServicesTest, LinksFormStoreAddressesWithEncodedQueries) {
  vel::RecordingLinks links;
  links.openStorePage("com.whitevellicor.bigcats");
  links.openStoreSearch("White Vellicor Games");
  links.openStoreSearch("A&B=C?#");
  // The & and = are encoded as %26 and %3D, so the text stays one id value instead of adding a
  // second parameter.
  links.openStorePage("x&id=evil");
  links.openWebPage("https://whitevellicor.example/privacy");
  EXPECT_EQ(
      links.opened(),
      (std::vector<std::string>{
          "market://details?id=com.whitevellicor.bigcats",
          "market://search?q=pub:White%20Vellicor%20Games", "market://search?q=pub:A%26B%3DC%3F%23",
          "market://details?id=x%26id%3Devil", "https://whitevellicor.example/privacy"}));
  EXPECT_EQ(engine.logRecord().total(), 0u);
}

TEST_F(ServicesTest, OnlyWebAndStoreAddressesAreAllowed) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The scheme is matched in any letter case, must stand at the very start and needs both slashes
  // with something after them. A space or newline anywhere refuses the address.
  for (const Case& c : {
           Case{"http://example.test/page", true},
           Case{"https://whitevellicor.example/privacy", true},
           Case{"market://details?id=com.whitevellicor.bigcats", true},
           Case{"HTTPS://example.test/", true},
           Case{"https://", false},
           Case{"file:///etc/passwd", false},
           Case{"javascript:alert(1)", false},
           Case{"market:details", false},
           Case{"ftp://example.test/", false},
           Case{"; rm -rf /", false},
           Case{"$(reboot)", false},
           Case{"", false},
           Case{"-https://example.test/", false},
           Case{"https://example.test/ --option", false},
           Case{"https://example.test/\nsecond line", false},
       }) {
    EXPECT_EQ(vel::RecordingLinks::allowed(c.url), c.allowed) << c.url;
  }
}

TEST_F(ServicesTest, OpenerGetsAllowedAddressesAsOneArgumentAndNeverRefusedOnes) {
  TempDir dir;
  const fs::path marker = dir.path() / "opened";
  const fs::path opener = dir.path() / "xdg-open";
  // A stand-in opener that appends each call's arguments to a journal, then marks the
  // allowed address's call as done.
  const fs::path journal = dir.path() / "journal";
  // The script writes its first argument and the argument count, so an address passed whole ends
  // in |1. The marker is touched after the journal line, so once it exists the line is there to
  // read.
  writeFile(opener, "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$#\" >> '" + journal.string() +
                        "'\ncase \"$1\" in https*) touch '" + marker.string() + "';; esac\n");
  // Without the execute bit the search through PATH would pass over the script.
  fs::permissions(opener, fs::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  // Copied, because setenv may invalidate the pointer getenv returned. The old folders stay after
  // the new one, since the script still needs touch.
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", (dir.path().string() + ":" + savedPath).c_str(), 1);

  vel::RecordingLinks links(/*openForReal=*/true);
  links.openWebPage("file:///etc/passwd");
  // A shell would act on the ; & and $( ) here, so the address arrives unchanged only if none is
  // involved.
  links.openWebPage("https://example.test/a;b&c$(x)");
  ::setenv("PATH", savedPath.c_str(), 1);

  // The refused address was asked for and never opened.
  EXPECT_EQ(links.asked().size(), 2u);
  EXPECT_EQ(links.opened(), std::vector<std::string>{"https://example.test/a;b&c$(x)"});
  EXPECT_EQ(warningsContaining(engine, "file:///etc/passwd"), 1u);
  // The opener runs detached; give it a moment to write.
  for (int i = 0; i < 500 && !fs::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait lasts at most 500 × 10 ms = 5 s. Stops the test here, as the journal means nothing
  // until the opener has finished.
  ASSERT_TRUE(fs::exists(marker));
  // The refused address never reached it; the allowed one came as one argument, no shell.
  EXPECT_EQ(readLines(journal), std::vector<std::string>{"https://example.test/a;b&c$(x)|1"});
}

// On a desktop a store address has no application: it is refused with one line and no opener
// is started. Every opener started is reaped once it ends, and one that fails says so once.
TEST_F(ServicesTest, AnAddressTheSystemCannotOpenIsRefusedAndEveryOpenerIsReaped) {
  TempDir dir;
  const fs::path journal = dir.path() / "journal";
  // The opener fails for addresses with "fail" in them; nothing handles market: addresses.
  writeFile(dir.path() / "xdg-open", "#!/bin/sh\necho \"$1\" >> '" + journal.string() +
                                         "'\ncase \"$1\" in *fail*) exit 4;; esac\nexit 0\n");
  // Succeeds and prints nothing, which is how xdg-mime answers when no application is set.
  writeFile(dir.path() / "xdg-mime", "#!/bin/sh\nexit 0\n");
  for (const char* tool : {"xdg-open", "xdg-mime"})
    fs::permissions(dir.path() / tool, fs::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", (dir.path().string() + ":" + savedPath).c_str(), 1);

  vel::RecordingLinks links(/*openForReal=*/true);
  EXPECT_FALSE(links.openStorePage("com.whitevellicor.bigcats"));
  EXPECT_EQ(warningsContaining(engine, "market://details?id=com.whitevellicor.bigcats"), 1u);
  EXPECT_EQ(links.openersRunning(), 0u);
  EXPECT_TRUE(links.openWebPage("https://example.test/ok"));
  EXPECT_TRUE(links.openWebPage("https://example.test/fail"));
  for (int i = 0; i < 500 && links.openersRunning() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Ended openers are collected while polling, and the exit status 4 of the failing one becomes
    // the warning checked below.
    links.poll();
  }
  ::setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(links.openersRunning(), 0u);
  EXPECT_EQ(warningsContaining(engine, "could not open https://example.test/fail"), 1u);
  EXPECT_EQ(warningsContaining(engine, "example.test/ok"), 0u);
  // No child of this process is left, running or as a zombie.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  auto called = readLines(journal);  // the two openers run side by side: in either order
  std::sort(called.begin(), called.end());
  EXPECT_EQ(called,
            (std::vector<std::string>{"https://example.test/fail", "https://example.test/ok"}));
}

// ---- Settings ------------------------------------------------------------------------------

TEST_F(ServicesTest, SettingsLoadFromTheGamesFile) {
  // These values are those of the game's own settings.json, so an edit there has to be matched
  // here.
  const vel::Settings s = vel::loadSettings(fs::path(VELLICOR_SCENES_DIR) / "settings.json");
  EXPECT_EQ(s.storeId, "com.whitevellicor.bigcats");
  EXPECT_EQ(s.publisherName, "Quarrystone");
  EXPECT_EQ(s.otherTitleId, "com.whitevellicor.wildwolves");
  EXPECT_EQ(s.privacyPolicyUrl, "https://whitevellicor.example/privacy");
  EXPECT_EQ(engine.logRecord().total(), 0u);
}

TEST_F(ServicesTest, SettingsFromAMissingOrBrokenFileAreEmptyWithAWarningNamingIt) {
  TempDir dir;
  struct Case {
    const char* file;
    std::optional<std::string> text;  // nullopt: the file does not exist
  };
  // Three ways to fail: no file, JSON cut off after a key, and valid JSON whose top level is a
  // list instead of an object.
  for (const Case& c : {Case{"missing.json", std::nullopt}, Case{"broken.json", "{\"storeId\": "},
                        Case{"list.json", "[1, 2]"}}) {
    const fs::path file = dir.path() / c.file;
    if (c.text) writeFile(file, *c.text);
    const vel::Settings s = vel::loadSettings(file);
    EXPECT_TRUE(s.storeId.empty() && s.publisherName.empty() && s.otherTitleId.empty() &&
                s.privacyPolicyUrl.empty())
        << c.file;
    // The log keeps the warnings of earlier cases; the differing file names keep each count at
    // one.
    EXPECT_EQ(warningsContaining(engine, file.string()), 1u) << c.file;
  }

  // A key of the wrong type is left empty; the others still load.
  const fs::path partial = dir.path() / "partial.json";
  writeFile(partial, R"({"storeId": 7, "publisherName": "White Vellicor Games"})");
  const vel::Settings s = vel::loadSettings(partial);
  EXPECT_TRUE(s.storeId.empty());
  EXPECT_EQ(s.publisherName, "White Vellicor Games");
  EXPECT_EQ(warningsContaining(engine, "storeId"), 1u);
}

}  // namespace

// The headless play job against the real gameplay scene: what it prints, what it stores in
// the player's profile and how it refuses a profile or stored level it cannot play.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "engine/profile/profile_stores.h"
#include "tests/app/play/play_fixture.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

class PlayCommand : public test::PlayTest {
 protected:
  PlayCommand() : PlayTest("vellicor-play") {}

  static bool hasLine(const std::string& out, const std::string& line) {
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
      if (l == line) return true;
    return false;
  }

  void storeInt(const std::string& key, int value) {
    std::string error;
    auto store = SqliteProfileStore::open(profile(), error);
    ASSERT_NE(store, nullptr) << error;
    store->setInt(key, value);
  }
  int storedInt(const std::string& key) {
    std::string error;
    auto store = SqliteProfileStore::open(profile(), error);
    EXPECT_NE(store, nullptr) << error;
    return store ? store->getInt(key, -1) : -1;
  }

  // Runs the built executable with `args` (stderr joined to stdout) under a time limit, so a
  // hang shows as a failure; returns its exit status (124 when it timed out).
  static int runExe(const std::string& args, std::string& output) {
    const std::string cmd = "timeout 60 " + std::string(VELLICOR_EXE) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 512> buf;
    output.clear();
    while (fgets(buf.data(), buf.size(), p)) output += buf.data();
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string profileArg() const { return "--profile \"" + profile().string() + "\""; }
};

TEST_F(PlayCommand, AFreshProfilePlaysTheChosenLevelThroughItsBriefing) {
  PlayOptions options;
  options.profilePath = profile().string();
  options.level = 5;
  options.seconds = 12;
  std::string out;
  ASSERT_EQ(play(options, out), 0) << out;

  // The first run comes first: the cut-scene, the five prompts confirmed one by one, the reload.
  EXPECT_TRUE(hasLine(out, "first run: the tutorial cut-scene plays")) << out;
  EXPECT_TRUE(hasLine(out,
                      "tutorial 1: Drag the joystick to walk: the cub goes where you push "
                      "it."))
      << out;
  EXPECT_TRUE(hasLine(out, "tutorial 5: Press Pause to stop the game when you need a rest."))
      << out;
  EXPECT_TRUE(hasLine(out, "tutorial done: level 5 starts")) << out;
  EXPECT_LT(out.find("tutorial done"), out.find("dialog: briefing shown")) << out;
  EXPECT_TRUE(hasLine(out, "dialog: briefing shown")) << out;
  EXPECT_TRUE(hasLine(out, "pressed: OK")) << out;
  // The briefing of level 5 comes at 4 s, types itself and shows its OK control 5 s later,
  // which is pressed at once: by 12 s the level timer has counted down for about 3 s (the
  // display shows one second more).
  EXPECT_TRUE(hasLine(out,
                      "t=0s  time 02:30  health 100/100  stamina 100/100  exp 0/1000  "
                      "kills 0/2  cash 0  diamonds 0"))
      << out;
  EXPECT_TRUE(hasLine(out,
                      "t=12s  time 02:28  health 100/100  stamina 99/100  exp 0/1000  "
                      "kills 0/2  cash 0  diamonds 0"))
      << out;
  EXPECT_FALSE(hasLine(out,
                       "t=13s  time 02:27  health 100/100  stamina 99/100  exp 0/1000  "
                       "kills 0/2  cash 0  diamonds 0"))
      << "--seconds bounds the run\n"
      << out;

  std::string error;
  auto store = SqliteProfileStore::open(profile(), error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->getInt("CurrentLevel", 0), 5);
  EXPECT_EQ(store->getInt("Tutorial", 0), 1);  // stored by the game's tutorial, as in play

  std::ifstream analytics(dir_ / "analytics.jsonl");
  const std::string lines{std::istreambuf_iterator<char>(analytics), {}};
  EXPECT_NE(lines.find("\"Level Start 5\""), std::string::npos) << lines;
}

TEST_F(PlayCommand, TheOpeningTextOfTheCubLevelsIsSkippedAndALevelRunsToItsEnd) {
  PlayOptions options;
  options.profilePath = profile().string();
  options.level = 2;
  std::string out;
  ASSERT_EQ(play(options, out), 0) << out;

  const auto at = [&](const std::string& s) { return out.find(s); };
  ASSERT_NE(at("dialog: opening text shown"), std::string::npos) << out;
  EXPECT_LT(at("dialog: opening text shown"), at("pressed: Skip"));
  EXPECT_LT(at("pressed: Skip"), at("dialog: briefing shown"));
  // The tutorial's own OK presses come first, on a fresh profile.
  EXPECT_NE(out.find("pressed: OK", at("dialog: briefing shown")), std::string::npos) << out;
  // Nobody hunts: the timer runs out and the level fails; the job stops a few seconds later.
  ASSERT_NE(at("dialog: fail shown"), std::string::npos) << out;
  EXPECT_EQ(at("dialog: complete shown"), std::string::npos);
  EXPECT_EQ(at("t=200s"), std::string::npos) << out;

  std::ifstream analytics(dir_ / "analytics.jsonl");
  const std::string lines{std::istreambuf_iterator<char>(analytics), {}};
  EXPECT_NE(lines.find("\"Level Fail 2\""), std::string::npos) << lines;
}

TEST_F(PlayCommand, RefusesWhatItCannotPlay) {
  std::string out;
  {
    SCOPED_TRACE("a profile path that is a folder");
    PlayOptions options;
    options.profilePath = dir_.string();
    EXPECT_EQ(play(options, out), 1);
  }
  {
    SCOPED_TRACE("a stored level that is no level");
    storeInt("CurrentLevel", 17);
    PlayOptions options;
    options.profilePath = profile().string();
    EXPECT_EQ(play(options, out), 1);
    EXPECT_EQ(out.find("t=0s"), std::string::npos) << out;
  }
  {
    SCOPED_TRACE("a scenes folder without the gameplay scene");
    PlayOptions options;
    options.profilePath = profile().string();
    options.level = 3;
    options.scenesDir = dir_.string();
    EXPECT_EQ(play(options, out), 1);
  }
}

TEST_F(PlayCommand, AFinishedGameIsNoErrorAndTheRunSaysHowTheLevelEnded) {
  storeInt("CurrentLevel", 16);
  PlayOptions options;
  options.profilePath = profile().string();
  std::string out;
  EXPECT_EQ(play(options, out), 0);
  EXPECT_THAT(out, ::testing::HasSubstr("the game is finished: all 15 levels are done"));
  EXPECT_EQ(storedInt("CurrentLevel"), 16);

  options.level = 2;
  ASSERT_EQ(play(options, out), 0) << out;
  // The dialogs' texts are shown, and one closing line says how and why the level ended.
  EXPECT_TRUE(hasLine(out, "dialog: briefing shown")) << out;
  EXPECT_THAT(out, ::testing::HasSubstr("\n  \"Objective\"  \"Two grown tigers"));
  EXPECT_THAT(out,
              ::testing::EndsWith("end: level 2 failed: the level timer ran out (0/2 kills)\n"));
  options.level = 5;
  options.seconds = 3;
  ASSERT_EQ(play(options, out), 0) << out;
  EXPECT_THAT(out, ::testing::EndsWith("end: stopped after 3 s as --seconds asked; level 5 still "
                                       "in play (0/2 kills, time 02:30)\n"));
}

// Whatever stops a run before play leaves the profile as it was.
TEST_F(PlayCommand, ARunThatFailsBeforePlayWritesNothing) {
  storeInt("CurrentLevel", 3);
  const fs::path scenes = dir_ / "scenes";
  fs::create_directories(scenes);
  std::ofstream(scenes / "index.json")
      << R"({"scenes": [{"name": "Tiger Scene", "file": "t.json"}]})";
  std::ofstream(scenes / "t.json") << "{ not json";
  PlayOptions options;
  options.profilePath = profile().string();
  options.scenesDir = scenes.string();
  options.level = 7;
  std::string out;
  EXPECT_EQ(play(options, out), 1);
  EXPECT_EQ(storedInt("CurrentLevel"), 3);

  // A broken index says what is wrong with it, not that the scene is missing.
  std::ofstream(scenes / "index.json") << "[1, 2";
  std::string msg;
  EXPECT_EQ(runExe("play --level 7 --scenes \"" + scenes.string() + "\" " + profileArg(), msg), 1);
  EXPECT_THAT(msg, ::testing::StartsWith("vellicor play: the scene index cannot be used: "));
  EXPECT_THAT(msg, ::testing::Not(::testing::HasSubstr("no scene named")));
  EXPECT_EQ(storedInt("CurrentLevel"), 3);
}

// The command line: words for every mistake, status 2 for them, 0 and 1 for runs.
TEST_F(PlayCommand, TheCommandLineSaysWhatIsWrongAndExitsWithItsStatus) {
  struct Case {
    std::string args;
    int status;
    std::string start;  // of the output
  };
  const Case cases[] = {
      {"--version", 0, "vellicor "},
      {"help", 0, "White Vellicor"},
      {"help play", 0, "Play the stored level headless"},
      // With no command the game starts (a window, or headless play without a display).
      {"play --level abc", 2, "vellicor: --level: \"abc\" is not a whole number\n"},
      {"play --level 99999999999999999999999999999999999999", 2,
       "vellicor: --level: \"999999999999999999999999...\" is not a level from 1 to 15\n"},
      {"play --level 0", 2, "vellicor: --level: \"0\" is not a level from 1 to 15\n"},
      {"play --seconds 0", 2,
       "vellicor: --seconds: \"0\" is not a number of game seconds above 0 and at most 86400\n"},
      {"play --seconds nan", 2, "vellicor: --seconds: \"nan\" is not a number of game seconds\n"},
      {"play --seconds 1e20", 2, "vellicor: --seconds: \"1e20\" is not a number of game seconds"},
      {"scenario --dt 1e20 x.scn", 2,
       "vellicor: --dt: \"1e20\" is not a number of seconds for one step above 0 and at most 1\n"},
      // Plain decimal only: no hexadecimal floats.
      {"play --seconds 0x1p3", 2,
       "vellicor: --seconds: \"0x1p3\" is not a number of game seconds\n"},
      {"scenario --dt 0x1p-6 x.scn", 2,
       "vellicor: --dt: \"0x1p-6\" is not a number of seconds for one step\n"},
      {"play --frobnicate", 2, "vellicor: "},
      {"play --profile \"" + (dir_ / "no" / "such" / "p.db").string() + "\"", 2,
       "vellicor play: --profile: the folder "},
      {"scenario \"" + (dir_ / "missing.scn").string() + "\"", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string out;
    EXPECT_EQ(runExe(c.args, out), c.status) << out;
    EXPECT_THAT(out, ::testing::StartsWith(c.start));
  }
  EXPECT_FALSE(fs::exists(dir_ / "no")) << "only the default data folder is made";
}

// An argument of 120 KB is never echoed whole, wherever it is given: each message cuts it.
TEST_F(PlayCommand, MessagesCutLongArguments) {
  const std::string huge(120000, 'x');
  const std::string cases[] = {
      "play " + huge,
      "play --log-level " + huge,
      "play --" + huge,
      "help " + huge,
      "play --scenes " + huge,
      "play --profile \"" + (dir_ / huge.substr(0, 200)).string() + "/p.db\"",
      "scenario " + huge,
      "autoplay --seed " + huge,
      "autoplay --profile /nonexistent/" + huge,
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args.substr(0, 40));
    std::string out;
    EXPECT_NE(runExe(args, out), 0);
    EXPECT_LT(out.size(), 1000u) << out;
    EXPECT_THAT(out, ::testing::HasSubstr("xxx...")) << out;
  }
}

// A FIFO (or anything else but a regular file) where the analytics go is refused with one
// warning instead of blocking the run forever.
TEST_F(PlayCommand, AnalyticsBesideTheProfileMustBeARegularFile) {
  ASSERT_EQ(::mkfifo((dir_ / "analytics.jsonl").c_str(), 0644), 0);
  std::string out;
  EXPECT_EQ(runExe("play --level 5 --seconds 5 " + profileArg(), out), 0) << out;
  const std::string warning = "analytics: events are not written to ";
  ASSERT_NE(out.find(warning), std::string::npos) << out;
  EXPECT_EQ(out.find(warning), out.rfind(warning)) << "one warning\n" << out;
  EXPECT_THAT(out, ::testing::HasSubstr(": a named pipe, not a regular file\n"));
}

// A link planted where the analytics go is not followed: its target is left as it was.
TEST_F(PlayCommand, AnalyticsAreNeverAppendedThroughALink) {
  std::ofstream(dir_ / "elsewhere") << "precious\n";
  fs::create_symlink(dir_ / "elsewhere", dir_ / "analytics.jsonl");
  std::string out;
  EXPECT_EQ(runExe("play --level 5 --seconds 5 " + profileArg(), out), 0) << out;
  EXPECT_THAT(out, ::testing::HasSubstr("analytics: events are not written to "));
  EXPECT_THAT(out, ::testing::HasSubstr(": a link, not a regular file\n"));
  std::ifstream in(dir_ / "elsewhere");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "precious\n");
}

// The diagnostic log goes only to a regular file: a link or a FIFO is refused at once, with
// the reason, and a link's target is left as it was.
TEST_F(PlayCommand, TheLogFileIsNeverALinkOrAPipe) {
  std::ofstream(dir_ / "elsewhere") << "precious\n";
  fs::create_symlink(dir_ / "elsewhere", dir_ / "linked.log");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.log").c_str(), 0644), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"linked.log", "a link, not a regular file"},
      {"pipe.log", "a named pipe, not a regular file"},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    std::string out;
    EXPECT_EQ(
        runExe("play --level 5 --seconds 1 --log " + (dir_ / name).string() + " " + profileArg(),
               out),
        1)
        << out;
    EXPECT_THAT(out, ::testing::HasSubstr("cannot write the log file " + (dir_ / name).string() +
                                          ": " + reason));
  }
  std::ifstream in(dir_ / "elsewhere");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "precious\n");
  std::string out;
  EXPECT_EQ(
      runExe("play --level 5 --seconds 1 --log " + (dir_ / "run.log").string() + " " + profileArg(),
             out),
      0)
      << out;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "run.log"));
}

// Progress that cannot be saved makes the run fail, with what the player can do about it.
TEST_F(PlayCommand, SavingThatFailsEndsWithAnErrorAndAWayOut) {
  storeInt("Tutorial", 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(profile().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  PlayOptions options;
  options.profilePath = profile().string();
  options.level = 6;
  options.seconds = 0.1;  // each commit waits for the lock a little
  std::string out;
  testing::internal::CaptureStderr();
  const int status = play(options, out);
  const std::string err = testing::internal::GetCapturedStderr();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(status, 1) << out << err;
  EXPECT_THAT(err, ::testing::HasSubstr("saving failed"));
  EXPECT_THAT(err, ::testing::HasSubstr("The file is kept as it was"));
  EXPECT_THAT(err, ::testing::HasSubstr("start a fresh profile with --profile"));
}

}  // namespace
}  // namespace vel::app

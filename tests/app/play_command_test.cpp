// The headless play job against the real gameplay scene: what it prints, what it stores in
// the player's profile and how it refuses a profile or stored level it cannot play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "engine/profile/profile_stores.h"
#include "tests/support/temp_dir.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

class PlayCommand : public ::testing::Test {
 protected:
  // Runs the job with standard output captured.
  int play(PlayOptions options, std::string& out) {
    if (options.scenesDir.empty()) options.scenesDir = VELLICOR_SCENES_DIR;
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    const auto flags = std::cout.flags();
    const int status = runPlay(options);
    std::cout.flags(flags);
    std::cout.rdbuf(old);
    out = captured.str();
    return status;
  }

  static bool hasLine(const std::string& out, const std::string& line) {
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
      if (l == line) return true;
    return false;
  }

  fs::path profile() const { return dir_ / "profile.db"; }
  test::TempDir folder_{"vellicor-play"};
  const fs::path& dir_ = folder_.path();
};

TEST_F(PlayCommand, AFreshProfilePlaysTheChosenLevelThroughItsBriefing) {
  PlayOptions options;
  options.profilePath = profile().string();
  options.level = 5;
  options.seconds = 7;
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
  // The briefing of level 5 comes at 4 s and is confirmed a second later: by 7 s the level
  // timer has counted down for about 2 s (the display shows one second more).
  EXPECT_TRUE(hasLine(out,
                      "t=0s  time 02:30  health 100/100  stamina 100/100  exp 0/1000  "
                      "kills 0/2  cash 0  diamonds 0"))
      << out;
  EXPECT_TRUE(hasLine(out,
                      "t=7s  time 02:29  health 100/100  stamina 99/100  exp 0/1000  "
                      "kills 0/2  cash 0  diamonds 0"))
      << out;
  EXPECT_FALSE(hasLine(out,
                       "t=8s  time 02:28  health 100/100  stamina 99/100  exp 0/1000  "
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
    SCOPED_TRACE("a stored level past the last one");
    {
      std::string error;
      auto store = SqliteProfileStore::open(profile(), error);
      ASSERT_NE(store, nullptr) << error;
      store->setInt("CurrentLevel", 16);
    }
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

}  // namespace
}  // namespace vel::app

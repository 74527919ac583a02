// `vellicor play --from-start` against the real scenes: the loading scene, the menu and the
// level selection played through their controls into the stored level.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "engine/profile/profile_stores.h"
#include "tests/app/play/play_fixture.h"

namespace vel::app {
namespace {

// Plays the game from its first scene into a level, then checks the printed lines and the stored
// profile. A test calls the two-argument play, which fills the options and hands them to the
// fixture's play; the captured output then goes through inOrder, which checks the sequence of
// steps. The profile lies in the fixture's own folder, so the tests share no progress.
class PlayFromStart : public test::PlayTest {
 protected:
  PlayFromStart() : PlayTest("vellicor-from-start") {}

  // Hides the fixture's play of the same name, so the call below has to name PlayTest.
  int play(int level, std::string& out) {
    PlayOptions options;
    options.profilePath = profile().string();
    options.level = level;
    options.seconds = 2;
    options.fromStart = true;
    options.logLevel = "error";
    return PlayTest::play(options, out);
  }
  // The lines of `out` from `first` on, in order, each present (others may lie between).
  static bool inOrder(const std::string& out, std::initializer_list<const char*> lines) {
    std::istringstream in(out);
    // Points at the next line still to be found and moves on only at an exact match. With {A, B}
    // wanted, the output B, A, B passes, while B, A fails.
    auto want = lines.begin();
    for (std::string l; want != lines.end() && std::getline(in, l);)
      if (l == *want) ++want;
    return want == lines.end();
  }
};

TEST_F(PlayFromStart, AFreshProfileGoesThroughTheLoadingSceneTheMenuAndTheLevelSelection) {
  std::string out;
  ASSERT_EQ(play(0, out), 0) << out;
  EXPECT_TRUE(inOrder(out, {"scene: Loading",
                            "loading: Collecting Information...",
                            "ad: medium rectangle shown",
                            "loading: Load Game...",
                            "ad: app-open ad shown",
                            "scene: MainMenu",
                            "ad: banner shown",
                            "intro: Welcome to White Vellicor.",
                            "intro: Successfully Raise your family in the Jungle.",
                            "menu: cash 0  diamonds 0  name abc",
                            "chest: ready",
                            "pressed: Later",  // the first visit's name panel
                            "pressed: Gift",
                            "pressed: Open",
                            "chest: counting down",
                            "pressed: Close",
                            "pressed: Play",
                            "animal shop: animal 1 (selected 1)",
                            "pressed: Select",
                            "level selection: 1 of 15 levels open",
                            "pressed: Level 1",
                            "loading level 1 (\"CurrentLevel\" 1)",
                            "scene: Tiger Scene",
                            "first run: the tutorial cut-scene plays",
                            "tutorial done: level 1 starts",
                            "dialog: opening text shown"}))
      << out;
  // Level time starts with the level: the run stops 2 s into it.
  EXPECT_NE(out.find("\nt=2s  time 02:30"), std::string::npos) << out;
  EXPECT_EQ(out.find("\nt=3s"), std::string::npos) << out;

  std::string error;
  auto store = SqliteProfileStore::open(profile(), error);
  ASSERT_NE(store, nullptr) << error;
  // The test accepts a range of gifts, so the stored amount is used to build the expected line: 85
  // stored needs "gift: reward +85". The menu showed cash 0 before, so the gift is all there is.
  const std::int32_t cash = store->getInt("Cash", 0);
  EXPECT_GE(cash, 80);
  EXPECT_LE(cash, 99);
  EXPECT_NE(out.find("gift: reward +" + std::to_string(cash)), std::string::npos) << out;
  // The default equals the refused value, so a missing key fails here too.
  EXPECT_NE(store->getString("LastChestOpen1", "0"), "0");
}

// A fresh profile has one of 15 levels open, so the request for level 3 cannot be met and level 1
// is pressed.
TEST_F(PlayFromStart, ALockedStoredLevelGivesWayToTheNewestOpenOne) {
  std::string out;
  ASSERT_EQ(play(3, out), 0) << out;
  EXPECT_TRUE(inOrder(
      out, {"level 3 is locked; choosing level 1", "pressed: Level 1", "scene: Tiger Scene"}))
      << out;
}

}  // namespace
}  // namespace vel::app

// The level selection with scene data that is short or a stored count out of range.
#include "game/frontend/level_selection_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/registry.h"
#include "game/frontend/animation_end.h"
#include "game/profile/profile_keys.h"
#include "game/register_game_components.h"
#include "platform/components/animator.h"
#include "tests/support/game_fixture.h"

namespace {

// Builds level-selection screens in code and checks what they show and store when the saved level
// count lies outside 1 to 15 or the scene's arrays are too short. The tests write the profile
// before starting the scene, because the locks and the animated level are already settled once the
// start returns. They then read the lock objects, the Animators, the profile and the log. The last
// test starts an animation relay in a scene that has no menu.
class LevelSelectionTest : public vel::test::SceneFixture {
 protected:
  LevelSelectionTest() : SceneFixture("MainMenu") {}

  // A screen with `controls` level controls (each with an Animator, off) and `lockCount` locks.
  LevelSelectionScript& screen(int controls, int lockCount) {
    auto& s = object("MenuManager").add<LevelSelectionScript>();
    for (int i = 0; i < controls; ++i) {
      vel::GameObject& c = object("Level" + std::to_string(i + 1));
      c.add<vel::Animator>().setEnabled(false);
      s.Levels.push_back(&c);
    }
    for (int i = 0; i < lockCount; ++i) s.locks.push_back(&object("Lock" + std::to_string(i + 1)));
    return s;
  }
  static bool animated(const vel::GameObject* o) { return o->get<vel::Animator>()->enabled(); }
};

TEST_F(LevelSelectionTest, StoredCountOutsideOneToFifteenIsClampedForDisplayWithOneWarning) {
  struct Case {
    std::int32_t stored;
    int newest;
  };
  // A stored 16 counts as 15, so locks 0 to 14 are off and Levels[14] is animated. A stored 0
  // counts as 1, so only lock 0 is off and Levels[0] is animated.
  for (const Case c : {Case{0, 1}, Case{-7, 1}, Case{16, 15}, Case{99, 15}}) {
    SCOPED_TRACE(c.stored);
    vel::Engine fresh{vel::EngineConfig{}};
    vel::registerEngineComponents(fresh.registry());
    vel::registerGameComponents(fresh.registry());
    // The fixture's scene is replaced so that screen() builds into this engine's scene. It has to
    // be assigned anew in each pass, since startScene takes the pointer away.
    scene = fresh.newScene("MainMenu");
    LevelSelectionScript& s = screen(15, 17);
    keys::write(keys::totalLevels, c.stored);
    fresh.startScene(std::move(scene));
    std::size_t warnings = 0;
    for (const std::string& l : fresh.logRecord().lines())
      warnings += l.find("\"totalLevels\" " + std::to_string(c.stored)) != std::string::npos;
    EXPECT_EQ(warnings, 1u);
    for (int i = 0; i < 15; ++i)
      EXPECT_EQ(s.locks[static_cast<std::size_t>(i)]->activeSelf(), i >= c.newest) << i;
    // Locks beyond the first 15 are not the screen's.
    EXPECT_TRUE(s.locks[15]->activeSelf());
    EXPECT_TRUE(animated(s.Levels[static_cast<std::size_t>(c.newest - 1)]));
  }
}

TEST_F(LevelSelectionTest, ShortArraysOfTheSceneOnlyWarn) {
  // Nine open levels make index 8 the newest, past the four controls given here. All three locks
  // lie below 9, so they are still turned off.
  keys::write(keys::totalLevels, 9);
  LevelSelectionScript& s = screen(4, 3);
  start();
  EXPECT_EQ(logged("index 8 out of range of LevelSelectionScript.Levels"), 1u);
  for (vel::GameObject* lock : s.locks) EXPECT_FALSE(lock->activeSelf());
  s.UnlockAllLevels();
  EXPECT_EQ(keys::read(keys::totalLevels), 15);
}

TEST_F(LevelSelectionTest, AnimationEndWithoutAMenuWarns) {
  auto& relay = object("Intro").add<AnimationEnd>();
  start();
  relay.AnimEnd();
  EXPECT_EQ(logged("AnimationEnd on /Intro: the scene has no MainMenuScript"), 1u);
}

}  // namespace

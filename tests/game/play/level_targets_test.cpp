// Every target of the objectives of levels 1 to 5, in the shipped gameplay scene, is on the
// minimap with an edge arrow once play starts: the prey the level asks for (all of it at once,
// or the next one after each kill), its goals, and level 3's rival and finish line. Allies are
// on the map without an arrow, and nothing else is pointed at.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "engine/registry.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/register_game_components.h"
#include "platform/components/minimap_marker.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "tests/support/game_fixture.h"

namespace {

class LevelTargetsTest : public vel::test::GameTest {
 protected:
  LevelTargetsTest() : engine(config()) {
    vel::registerEngineComponents(engine.registry());
    vel::registerGameComponents(engine.registry());
    engine.logRecord().disableSink();
    engine.setProfile(std::make_unique<vel::MemoryProfileStore>());
  }
  static vel::EngineConfig config() {
    vel::EngineConfig c;
    c.scenesDir = VELLICOR_SCENES_DIR;
    return c;
  }

  // Loads the level, skips its opening text where it has one, and confirms the briefing.
  void play(int level) {
    keys::write(keys::Tutorial, 1);
    keys::write(keys::CurrentLevel, level);
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("Tiger Scene", error)) << error;
    gh = vel::scene::find<GameplayHandlerScript>();
    ASSERT_NE(gh, nullptr);
    if (level <= 4) gh->skip();
    gh->ObjectiveOkBtnClicked();
    engine.frame();
  }

  // The k-th prey animal of the level's target group.
  vel::GameObject* prey(int k) const { return vel::childAt(gh->CL, {1, k, 0}); }

  // The animal dies as a kill does: its marker's flag clears, it goes, the kill is counted.
  void kill(vel::GameObject* animal) {
    animal->get<vel::MinimapMarker>()->setMarkerActive(false);
    animal->setActive(false);
    gh->UpdateKillCount(1);
    engine.frame();
  }

  static bool pointedAt(const vel::GameObject* o) {
    const auto* m = o ? o->get<vel::MinimapMarker>() : nullptr;
    return m != nullptr && m->shown() && m->edgeArrow;
  }

  // The goals ("Complete") shown under `o`.
  static void goalsUnder(vel::GameObject* o, std::set<const vel::GameObject*>& out) {
    if (o == nullptr || !o->activeInHierarchy()) return;
    if (o->hasTag("Complete")) out.insert(o);
    for (vel::GameObject* c : o->children()) goalsUnder(c, out);
  }

  // Every wanted target is pointed at, and every pointed-at marker is a wanted target.
  void expectPointedAtExactly(const std::set<const vel::GameObject*>& wanted) {
    for (const vel::GameObject* o : wanted) EXPECT_TRUE(pointedAt(o)) << o->path();
    for (vel::Component* c : engine.scene()->componentsOf(vel::MinimapMarker::bindings())) {
      if (pointedAt(&c->object())) {
        EXPECT_TRUE(wanted.count(&c->object())) << "pointed at: " << c->object().path();
      }
    }
  }

  vel::Engine engine;
  GameplayHandlerScript* gh = nullptr;
};

TEST_F(LevelTargetsTest, EveryTargetOfLevelsOneToFiveIsOnTheMapWithAnArrow) {
  struct Case {
    int level;
    bool allPreyAtOnce;  // else one after the other, each kill marking the next
  };
  for (const Case c :
       {Case{1, true}, Case{2, true}, Case{3, true}, Case{4, false}, Case{5, false}}) {
    SCOPED_TRACE(c.level);
    play(c.level);
    const int count = static_cast<int>(vel::childAt(gh->CL, {1})->childCount());
    ASSERT_EQ(count, 2);

    std::set<const vel::GameObject*> wanted;
    goalsUnder(gh->CL, wanted);
    if (c.level == 3) {
      wanted.insert(engine.scene()->findPath("/Race/FinishLine"));
      wanted.insert(vel::childAt(gh->CL, {5, 0, 1, 1}));  // the rival, off for the line
      EXPECT_TRUE(vel::childAt(gh->CL, {5, 0, 1, 1})->hasTag("Tiger2"));
    }
    for (int k = 0; k < (c.allPreyAtOnce ? count : 1); ++k) wanted.insert(prey(k));
    expectPointedAtExactly(wanted);

    // Allies and the guide are on the map, but not targets.
    for (vel::GameObject* ally :
         {vel::elementAt(gh->tigers, 0, ""), vel::elementAt(gh->Tiger4, 1, ""), gh->level3tiger}) {
      const auto* m = ally->get<vel::MinimapMarker>();
      ASSERT_NE(m, nullptr);
      EXPECT_FALSE(m->edgeArrow) << ally->path();
    }

    // The first prey is caught: it leaves the map, and the next one is asked for.
    wanted.erase(prey(0));
    kill(prey(0));
    wanted.insert(prey(1));
    expectPointedAtExactly(wanted);
  }
}

}  // namespace

// The level controller's scripted level events: closing scenes, level 9's hand-over, the
// first-run cut-scene and the other title's store link.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/profile/profile_keys.h"
#include "game/wildlife/enemy_script.h"
#include "platform/components/animator.h"
#include "platform/components/controller_event_listener.h"
#include "platform/components/mesh_renderer.h"
#include "tests/game/play/level_fixture.h"

namespace {

using level_test::LevelFixture;

class GameplayScriptedTest : public LevelFixture {
 protected:
  // The closing scenes switch off the mesh renderer at Player/8/1 and leave the objects active, so
  // activeSelf() would not show the change.
  bool bodyDrawn() const { return player->child(8)->child(1)->get<vel::MeshRenderer>()->enabled(); }
  // What the level-9 hand-over touches, in one comparable value.
  std::vector<bool> handOverState() const {
    // Three flags for the player's side, five per tiger and three per ibex: 3 + 15 + 9 = 27 with
    // three of each. The order is fixed, so two results compare as a whole. Each ibex needs an
    // EnemyScript here.
    std::vector<bool> s = {gh->magicbuttons->activeSelf(), player->child(0)->child(5)->activeSelf(),
                           playerController->enabled()};
    for (auto* t : gh->Tigers9) {
      for (int k : {0, 4, 5}) s.push_back(t->child(0)->child(k)->activeSelf());
      s.push_back(t->get<vel::AnimalController>()->enabled());
      s.push_back(t->get<vel::ControllerEventListener>()->enabled());
    }
    for (auto* b : gh->ibex) {
      s.push_back(b->activeSelf());
      s.push_back(markerOn(b));
      s.push_back(b->get<EnemyScript>()->enabled());
    }
    return s;
  }
  // Brings the level's kill count to its target, which schedules the level's ending.
  void reachTarget() {
    // The ending is requested inside UpdateKillCount when the count equals the target, so the
    // count is set one short and the last kill goes through that call.
    gh->currentKillCount = gh->LevelWiseTotalKillCount - 1;
    gh->UpdateKillCount(1);
  }
};

// Each step of the ending queues the next: level1 queues blcakofF and Comp, Comp queues Final, and
// Final leads to GameComplete. The checks fall just after these steps, and by the end CurrentLevel
// has gone from 1 to 2.
TEST_F(GameplayScriptedTest, Level1HidesThePlayerLiftsTheCoverAndCompletes) {
  startLevel(1);
  gh->ObjectiveOkBtnClicked();
  reachTarget();
  runSeconds(2.05);  // "level1" comes 2 s after the full count

  EXPECT_TRUE(gh->blackscreen->activeSelf());
  EXPECT_FALSE(gh->GameplayButtons->activeSelf());
  EXPECT_FALSE(player->activeSelf());
  EXPECT_TRUE(level(1)->child(4)->activeSelf());
  EXPECT_EQ(gh->pendingCalls("blcakofF"), 1);
  EXPECT_EQ(gh->pendingCalls("Comp"), 1);

  runSeconds(1);
  EXPECT_FALSE(gh->blackscreen->activeSelf());
  EXPECT_EQ(gh->pendingCalls("Comp"), 1);
  runSeconds(3);
  EXPECT_EQ(gh->pendingCalls("Comp"), 0);
  EXPECT_EQ(gh->pendingCalls("Final"), 1);

  runSeconds(2.1);  // Final after 1 s, GameComplete 1 s later
  EXPECT_TRUE(gh->CompleteDialog->activeSelf());
  EXPECT_EQ(keys::read(keys::CurrentLevel), 2);
  EXPECT_FALSE(logged("no operation"));
}

TEST_F(GameplayScriptedTest, ClosingScenesHideOnlyThePlayersBody) {
  struct Case {
    int level;
    const char* op;
    std::vector<int> shown, hidden;  // children of the level object
    bool buttonsHidden;
  };
  const Case cases[] = {
      {4, "level4", {3}, {2, 1}, true},
      {15, "level15", {3}, {2}, false},
      {9, "nine", {4}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    startLevel(c.level);
    gh->ObjectiveOkBtnClicked();
    // Child 2 is switched on first, so that finding it off afterwards in levels 4 and 15 proves
    // that the scene hid it.
    level(c.level)->child(2)->setActive(true);
    // Runs the scene directly by its name, without kills or delays. If the name is not found the
    // test stops, as the checks below would mean nothing.
    ASSERT_TRUE(gh->callByName(c.op));

    EXPECT_TRUE(player->activeSelf());
    EXPECT_TRUE(player->child(8)->activeSelf());
    EXPECT_FALSE(bodyDrawn());
    for (int k : c.shown) EXPECT_TRUE(level(c.level)->child(k)->activeSelf()) << k;
    for (int k : c.hidden) EXPECT_FALSE(level(c.level)->child(k)->activeSelf()) << k;
    EXPECT_EQ(gh->GameplayButtons->activeSelf(), !c.buttonsHidden);
    if (c.level == 9) {
      for (auto* t : gh->Tigers9) EXPECT_FALSE(t->activeSelf());
    }
  }
}

TEST_F(GameplayScriptedTest, HandOverPassesThePlayFromThePlayerToEachTigerInTurn) {
  startLevel(9);
  gh->ObjectiveOkBtnClicked();
  for (auto* t : gh->Tigers9) t->child(0)->child(0)->setActive(true);  // shown when they start

  // The first kill hands over to the first tiger 1.5 s later.
  gh->currentKillCount = 1;
  // The watcher queues a hand-over in each frame while the count is 1, each with its own 1.5 s
  // delay. At 1.6 s the first has run and later ones are still pending.
  runSeconds(1.6);
  vel::GameObject* t0 = gh->Tigers9[0];
  EXPECT_FALSE(gh->magicbuttons->activeSelf());
  EXPECT_FALSE(player->child(0)->child(5)->activeSelf());
  EXPECT_FALSE(playerController->enabled());
  EXPECT_TRUE(t0->child(0)->child(5)->activeSelf());
  EXPECT_TRUE(t0->child(0)->child(4)->activeSelf());
  EXPECT_FALSE(t0->child(0)->child(0)->activeSelf());
  EXPECT_TRUE(t0->get<vel::AnimalController>()->enabled());
  EXPECT_TRUE(t0->get<vel::ControllerEventListener>()->enabled());
  EXPECT_TRUE(gh->ibex[0]->activeSelf());
  EXPECT_FALSE(gh->ibex[1]->activeSelf());

  // tiger2 twice is the same as once: the second tiger plays, the first is put out.
  gh->currentKillCount = 0;  // no further requests from the watcher
  // Lets the pending tiger1 calls run out. One that came after tiger2 would hand the play back to
  // the first tiger.
  engine.runFrames(100);
  gh->tiger2();
  const std::vector<bool> once = handOverState();
  gh->tiger2();
  EXPECT_EQ(handOverState(), once);
  vel::GameObject* t1 = gh->Tigers9[1];
  for (int k : {0, 4, 5}) EXPECT_FALSE(t0->child(0)->child(k)->activeSelf()) << k;
  EXPECT_FALSE(t0->get<vel::AnimalController>()->enabled());
  EXPECT_TRUE(t0->get<vel::ControllerEventListener>()->enabled());  // stays on
  EXPECT_TRUE(t1->get<vel::AnimalController>()->enabled());
  EXPECT_TRUE(t1->child(0)->child(5)->activeSelf());

  gh->tiger3();
  EXPECT_FALSE(t1->get<vel::AnimalController>()->enabled());
  EXPECT_TRUE(gh->Tigers9[2]->get<vel::AnimalController>()->enabled());
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(gh->ibex[i]->activeSelf());
    EXPECT_TRUE(markerOn(gh->ibex[i]));
    EXPECT_TRUE(gh->ibex[i]->get<EnemyScript>()->isActiveAndEnabled());
    EXPECT_EQ(gh->ibex[i]->get<EnemyScript>()->Player, gh->Tigers9[i]);
  }
}

TEST_F(GameplayScriptedTest, MissingSceneDataWarnsAndTheOtherStepsGoOn) {
  build();
  // One tiger is kept, so tiger2 has a previous tiger to put out but none to hand over to.
  gh->Tigers9.resize(1);
  // This ibex has neither a minimap marker nor an EnemyScript, so each of those steps warns on its
  // own, and switching the ibex on still works.
  gh->ibex[1] = &building->create("BareIbex", nullptr);
  gh->ibex[1]->setActive(false);
  player->child(8)->child(1)->setParent(nullptr);  // no body at Player/8/1
  startLevel(9);
  // The level start may already have logged the same warnings, so the counts are taken here and
  // tiger2 must add exactly one to each.
  const std::size_t tigersBefore =
      loggedCount("index 1 out of range of GameplayHandlerScript.Tigers9");
  const std::size_t enemyBefore = loggedCount("no EnemyScript on /BareIbex");

  gh->tiger2();
  EXPECT_EQ(loggedCount("index 1 out of range of GameplayHandlerScript.Tigers9"), tigersBefore + 1);
  EXPECT_FALSE(gh->Tigers9[0]->get<vel::AnimalController>()->enabled());
  EXPECT_TRUE(gh->ibex[1]->activeSelf());
  EXPECT_TRUE(logged("no minimap marker on /BareIbex"));
  EXPECT_EQ(loggedCount("no EnemyScript on /BareIbex"), enemyBefore + 1);

  // level4 works on whichever level is set up, here level 9, and goes on to switch its children
  // although the body is missing.
  gh->level4();
  EXPECT_TRUE(logged("/Player: no child at /8/1"));
  EXPECT_TRUE(level(9)->child(3)->activeSelf());
  EXPECT_FALSE(level(9)->child(1)->activeSelf());
}

TEST_F(GameplayScriptedTest, TutorialCutSceneShowsTheTutorialAfterSeventeenSeconds) {
  build();
  gh->tigertuto->setRotation(vel::Quat::fromEuler({0, 90, 0}));
  // One frame's travel at one unit a second, along the direction the tiger faces. It is taken
  // after the turn, which points forward along x.
  const vel::Vec3 step = gh->tigertuto->forward() * static_cast<float>(engine.config().step);
  start();  // "Tutorial" is 0: the cut-scene runs instead of the level start
  auto* anim = gh->tigertuto->get<vel::Animator>();
  EXPECT_TRUE(gh->cutscenetuto->activeSelf());
  EXPECT_FALSE(gh->GameplayUI->activeSelf());
  EXPECT_FALSE(gh->TutorialUI->activeSelf());

  runSeconds(9.95);
  EXPECT_TRUE(anim->getBool("Rest"));
  runSeconds(0.1);
  EXPECT_FALSE(anim->getBool("Rest"));
  EXPECT_FALSE(gh->tuto);

  runSeconds(1);  // 11.05 s
  EXPECT_TRUE(gh->tuto);
  EXPECT_TRUE(anim->getBool("Walk"));
  const vel::Vec3 p = gh->tigertuto->position();
  EXPECT_NEAR(p.x, step.x, 1e-5);
  EXPECT_NEAR(p.z, step.z, 1e-5);
  EXPECT_GT(std::abs(p.x), 0.01f);  // it went along its own (turned) forward axis

  // The cover goes on at about 15 s and off at about 17 s, when the tutorial screen takes over
  // from the cut-scene.
  runSeconds(4);  // 15.05 s
  EXPECT_TRUE(gh->blackscreen->activeSelf());
  runSeconds(1.9);
  EXPECT_FALSE(gh->TutorialUI->activeSelf());
  runSeconds(0.1);  // 17.05 s
  EXPECT_TRUE(gh->TutorialUI->activeSelf());
  EXPECT_FALSE(gh->blackscreen->activeSelf());
  EXPECT_FALSE(gh->cutscenetuto->activeSelf());
  EXPECT_FALSE(gh->GameplayUI->activeSelf());
}

TEST_F(GameplayScriptedTest, CPOpensTheOtherTitlesStorePage) {
  startLevel(3);
  engine.settingsValues().otherTitleId = "com.example.other";
  ASSERT_TRUE(gh->callByName("CP"));
  EXPECT_EQ(engine.linksService().opened(),
            (std::vector<std::string>{"market://details?id=com.example.other"}));

  // Without an identifier no page of no title is opened.
  engine.settingsValues().otherTitleId.clear();
  // The list still holds the one page opened above; an empty identifier ends in a warning and adds
  // nothing to it.
  gh->CP();
  EXPECT_EQ(engine.linksService().opened().size(), 1u);
  EXPECT_TRUE(logged("CP: no store identifier of the other title"));
}

}  // namespace

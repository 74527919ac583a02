// The player handler: contacts, exits, picks, checkpoint routes, completion events and the
// timed closing scenes of levels 11 and 12.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/levels/player_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/wildlife/ai_w_alk.h"
#include "game/wildlife/enemy_script.h"
#include "platform/components/animator.h"
#include "platform/components/box_collider.h"
#include "platform/components/joystick.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/rigid_body.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "tests/game/play/level_fixture.h"

namespace {

using level_test::LevelFixture;

// Builds a level scene with the handler on the player, hands it contacts directly and checks what
// it did at once and after measured game time. The usual path is startWithHandler, a tagged item,
// enter, sometimes a press of the pick button, then runSeconds up to the moment under test.
// Effects are read from active flags, pending delayed calls, sound play counts and log lines.
// startWithHandler may run several times in one test; it replaces ph, joystick and walker, so an
// object pointer taken before such a call belongs to the earlier scene.
class PlayerHandlerTest : public LevelFixture {
 protected:
  // Adds to `building`, the scene under assembly, so it serves the steps before start(). Objects
  // needed while the level runs come from item(), which creates them in the running scene.
  vel::GameObject& make(const std::string& name, vel::GameObject* parent = nullptr,
                        bool active = true) {
    vel::GameObject& o = building->create(name, parent);
    o.setActive(active);
    return o;
  }
  // A marked object with children 0 and 1 hidden, as the routes and ggost are.
  vel::GameObject* marked(const std::string& name, bool active) {
    vel::GameObject& o = make(name, nullptr, active);
    // The marker starts disabled and both children hidden, so a later check that they are on can
    // pass only if the handler switched them on.
    o.add<vel::MinimapMarker>().setEnabled(false);
    make(name + "/0", &o, false);
    make(name + "/1", &o, false);
    return &o;
  }

  // The level scene with the player handler on the player and the level children that its
  // completion events and closing scenes touch.
  void buildWithHandler() {
    // Has to come first: player, gh and levelRoots are used right below, and the player must
    // already have its child 8 to hold the two jaw objects.
    build();
    // The handler sits on the player itself, so a completion event that hides the player also
    // hides the object its own delayed calls belong to.
    ph = &player->add<PlayerHandlerScript>();
    ph->Handler = gh;
    ph->PickBtn = &make("PickBtn", nullptr, false);
    ph->BlackImg = &make("BlackImg", nullptr, false);
    ph->GhostinJaw = &make("GhostinJaw", player->child(8), false);
    ph->PlantinJaw = &make("PlantinJaw", player->child(8), false);
    ph->Obj2 = &make("Obj2", nullptr, false);
    ph->ggost = marked("ggost", false);
    ph->sound = &make("CheckSound").add<vel::AudioSource>();
    // Only step 0 of a route starts active. The second route needs four steps because tag c4
    // leaves index 3 for ggost.
    for (int i = 0; i < 3; ++i)
      ph->chekpoints.push_back(marked("Check" + std::to_string(i), i == 0));
    for (int i = 0; i < 4; ++i)
      ph->level6checkpoints.push_back(marked("C" + std::to_string(i), i == 0));
    gh->CoinSound = &make("CoinSound").add<vel::AudioSource>();
    gh->obj3 = &make("obj3", nullptr, false);
    joystick = &make("Joystick").add<vel::Joystick>();
    vel::GameObject& walkerObject = make("Walker");
    walkerObject.add<vel::Animator>();
    walkerObject.add<vel::AudioSource>();
    walker = &walkerObject.add<AiWAlk>();

    // Names here spell out index paths, but lookups go by child order: cl({2, 2, 1}) takes child
    // 2, its child 2, then child 1. The new "/2/2" is reached that way only if the root's child 2
    // already has two children, and an object inserted earlier among siblings would shift the
    // paths after it.
    for (vel::GameObject* root : levelRoots) {
      const std::string n = root->name();
      vel::GameObject* c2 = root->child(2);
      make(n + "/2/1/0", c2->child(1));
      make(n + "/2/1/1", c2->child(1));
      vel::GameObject& c22 = make(n + "/2/2", c2);
      make(n + "/2/2/0", &c22);
      // Hidden, while "/2/1/1" above is visible: level 12's closing scene swaps the two at 3 s,
      // and these opposite starting states make both halves of the swap observable.
      make(n + "/2/2/1", &c22, false);
      vel::GameObject* c3 = root->child(3);
      make(n + "/3/0", c3, false);
      vel::GameObject& groups = make(n + "/3/1", c3);
      // Two groups of two animators. At the end of level 12 the first animal of group 0 gets
      // "Death" and both animals of group 1 get "Idle", so each needs an Animator of its own.
      for (int g = 0; g < 2; ++g) {
        vel::GameObject& grp = make(n + "/3/1/" + std::to_string(g), &groups);
        for (int k = 0; k < 2; ++k)
          make(grp.name() + "/" + std::to_string(k), &grp).add<vel::Animator>();
      }
      // Three hidden children: level 9's second prey pick shows index 1, and level 11's closing
      // scene gives index 2 a RigidBody.
      for (int k = 0; k < 3; ++k) make(n + "/4/" + std::to_string(k), root->child(4), false);
      root->child(6)->add<vel::MinimapMarker>().setEnabled(false);
      make(n + "/6/0", root->child(6));
      make(n + "/6/1", root->child(6), false);
    }
  }
  // The profile keys are written before the scene starts because the handler takes its level from
  // them when it starts. The objective dialog is confirmed last, once the scene is running.
  void startWithHandler(int level) {
    keys::write(keys::Tutorial, 1);
    keys::write(keys::CurrentLevel, level);
    buildWithHandler();
    start();
    gh->ObjectiveOkBtnClicked();
  }

  // A tagged item with a trigger box (and, for goals, a minimap marker).
  vel::GameObject* item(const std::string& tag) {
    vel::GameObject& o = vel::scene::create(tag + "Item");
    o.setTag(tag);
    o.add<vel::BoxCollider>().setTrigger(true);
    o.add<vel::MinimapMarker>();
    return &o;
  }
  // Calls the handler directly instead of moving objects into each other, so a contact takes
  // effect at once without a frame being run, and it still reaches a handler whose player is
  // hidden. The object must carry a BoxCollider, since the pointer is dereferenced.
  void enter(vel::GameObject* o) { ph->onTriggerEnter(*o->get<vel::BoxCollider>()); }
  void leave(vel::GameObject* o) { ph->onTriggerExit(*o->get<vel::BoxCollider>()); }

  // Log lines equal to `line`, in the whole run.
  std::size_t lines(const std::string& line) {
    // Compares whole lines, so a longer line containing the text does not count. Tests that start
    // several levels take a count beforehand and compare the difference.
    std::size_t n = 0;
    for (const auto& l : engine.logRecord().lines()) n += l == line ? 1 : 0;
    return n;
  }
  // Uses the completion sound's play count as the sign that Comp has run, so a second run would
  // show up as 2.
  int compRuns() const { return gh->CompleteSound->playCount(); }
  // Follows child indexes down from the current level's root: cl({4, 1}) is child 1 of its child
  // 4.
  vel::GameObject* cl(std::initializer_list<int> path) const { return vel::childAt(gh->CL, path); }

  PlayerHandlerScript* ph = nullptr;
  vel::Joystick* joystick = nullptr;
  AiWAlk* walker = nullptr;
};

TEST_F(PlayerHandlerTest, StartRaisesTheFadeForTwoSecondsAndReadsTheLevel) {
  startWithHandler(7);
  EXPECT_EQ(ph->curentLevel, 7);
  EXPECT_EQ(ph->coincount, 0);
  EXPECT_TRUE(ph->BlackImg->activeSelf());
  // 1.95 s and then 2.05 s bracket the two-second fade from both sides, so a lift that comes too
  // early fails as well as one that comes too late.
  runSeconds(1.95);
  EXPECT_TRUE(ph->BlackImg->activeSelf());
  runSeconds(0.1);
  EXPECT_FALSE(ph->BlackImg->activeSelf());
}

TEST_F(PlayerHandlerTest, ItemsInReachShowThePickButtonAndLeavingForgetsThem) {
  startWithHandler(3);
  vel::GameObject* ghost = item("Ghost");
  vel::GameObject* plant = item("Plant");
  vel::GameObject* stone = item("power");
  enter(ghost);
  enter(plant);
  enter(stone);
  EXPECT_TRUE(ph->PickBtn->activeSelf());
  EXPECT_EQ(ph->Ghost, ghost);
  EXPECT_EQ(ph->Plant, plant);
  EXPECT_EQ(ph->power, stone);

  // Leaving one hides the button although the others are still in reach.
  leave(plant);
  EXPECT_FALSE(ph->PickBtn->activeSelf());
  EXPECT_EQ(ph->Plant, nullptr);
  EXPECT_EQ(ph->Ghost, ghost);
  leave(ghost);
  leave(stone);
  EXPECT_EQ(ph->Ghost, nullptr);
  EXPECT_EQ(ph->power, nullptr);
  // Tags compare exactly.
  enter(item("ghost"));
  EXPECT_FALSE(ph->PickBtn->activeSelf());
}

TEST_F(PlayerHandlerTest, GoalContactEndsEachLevelItsOwnWay) {
  enum class Ending { CompNow, CompleteEvent, Nine, Eleven, Twelve, Fourteen };
  struct Case {
    int level;
    Ending ending;
  };
  const Case cases[] = {
      {1, Ending::CompNow},        {2, Ending::CompNow},       {3, Ending::CompNow},
      {4, Ending::CompleteEvent},  {8, Ending::CompleteEvent}, {9, Ending::Nine},
      {10, Ending::CompleteEvent}, {11, Ending::Eleven},       {12, Ending::Twelve},
      {13, Ending::CompleteEvent}, {14, Ending::Fourteen},     {15, Ending::CompleteEvent}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    startWithHandler(c.level);
    runSeconds(2.1);  // the start's fade has lifted
    // The child that this level's ending hides is shown first; otherwise the check that it is
    // hidden could pass without the ending doing anything.
    if (c.level == 11) cl({3})->setActive(true);
    if (c.level == 14) cl({2})->setActive(true);
    // Enabled beforehand so that level 9's ending can be seen to switch it off.
    playerController->setEnabled(true);
    const std::size_t ends = lines("End");
    vel::GameObject* goal = item("Complete");
    enter(goal);

    EXPECT_FALSE(goal->activeSelf());
    EXPECT_FALSE(goal->get<vel::MinimapMarker>()->enabled());
    EXPECT_FALSE(goal->get<vel::BoxCollider>()->enabled());
    EXPECT_EQ(compRuns(), c.ending == Ending::CompNow ? 1 : 0);
    EXPECT_EQ(lines("End") - ends, c.ending == Ending::CompleteEvent ? 1u : 0u);
    // Read before any frame runs, so the count holds what the contact scheduled and nothing has
    // fired yet.
    const int gameComplete = ph->pendingCalls("GameComplete");
    switch (c.ending) {
      case Ending::CompNow:
        EXPECT_EQ(ph->pendingCalls("BlackImgFalse"), 1);
        break;
      case Ending::CompleteEvent:
        EXPECT_EQ(gameComplete, 1);
        EXPECT_EQ(ph->pendingCalls("EndCutSceneOn"), 1);
        break;
      case Ending::Nine:
        EXPECT_TRUE(ph->Obj2->activeSelf());
        EXPECT_FALSE(playerController->enabled());
        EXPECT_EQ(gameComplete, 0);
        EXPECT_FALSE(ph->BlackImg->activeSelf());
        break;
      case Ending::Eleven:
        EXPECT_FALSE(gh->GameplayButtons->activeSelf());
        EXPECT_FALSE(player->child(8)->activeSelf());
        EXPECT_TRUE(cl({4})->activeSelf());
        EXPECT_FALSE(cl({3})->activeSelf());  // the sequence's first step
        break;
      case Ending::Twelve:
        EXPECT_FALSE(gh->GameplayButtons->activeSelf());
        EXPECT_TRUE(player->child(8)->child(1)->activeSelf());
        EXPECT_FALSE(player->child(8)->child(1)->get<vel::MeshRenderer>()->enabled());
        EXPECT_TRUE(cl({2})->activeSelf());
        break;
      case Ending::Fourteen:
        EXPECT_FALSE(cl({2})->activeSelf());
        EXPECT_TRUE(cl({3})->activeSelf());
        EXPECT_FALSE(player->child(8)->activeSelf());
        EXPECT_EQ(gameComplete, 1);
        break;
    }
    // Level 9 alone leaves the fade down. The wait before the contact gives this check its
    // meaning, because the start's own fade would otherwise still be up.
    EXPECT_EQ(ph->BlackImg->activeSelf(), c.ending != Ending::Nine);
  }
}

// Each completion event: when the fade lifts and when Comp runs (seconds after the call).
TEST_F(PlayerHandlerTest, CompletionEventsFadeAndReachCompOnTheirTimelines) {
  constexpr double kFrame = 1.0 / 60;
  struct Case {
    const char* op;
    double fadeLifts;
    double compAt;  // 0: in the same frame
    bool hidesPlayer;
    bool logsAbc;
  };
  // Times are seconds after the call. A compAt of 0 means Comp ran inside the call, while kFrame
  // means it was queued with no delay and ran in the next frame.
  const Case cases[] = {
      {"NCompleteEventCall", 1, 0, false, true},        {"CompleteEventCall", 2, 1, false, true},
      {"MCompleteEventCall", 2, 1, true, true},         {"sixCompleteEventCall", 2, 1, true, true},
      {"GCompleteEventCall", 0.5, kFrame, false, true},  // "GameComplete" after 0 s
      {"twelveCompleteEventCall", 0.5, 0, false, true}, {"fourteenlevel", 1, 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    startWithHandler(4);
    runSeconds(2.1);
    const std::size_t abc = lines("Abc");
    ASSERT_TRUE(ph->callByName(c.op));
    EXPECT_TRUE(ph->BlackImg->activeSelf());
    EXPECT_FALSE(gh->GameplayButtons->activeSelf());
    EXPECT_EQ(player->activeSelf(), !c.hidesPlayer);
    EXPECT_EQ(lines("Abc") - abc, c.logsAbc ? 1u : 0u);

    // compAt starts at 0 if Comp already ran inside the call, and -1 means not seen yet. Each
    // value is then set once, at the first frame that shows the change: a fade gone at frame 30
    // gives 30 / 60 = 0.5 s.
    double fadeLifts = -1, compAt = compRuns() > 0 ? 0 : -1;
    // Six seconds reach past the latest entry in the table, Comp at 5 s, and leave a further
    // second in which a second run would be counted.
    for (int f = 1; f <= 6 * 60; ++f) {
      engine.runFrames(1);
      if (compAt < 0 && compRuns() > 0) compAt = f * kFrame;
      if (fadeLifts < 0 && !ph->BlackImg->activeSelf()) fadeLifts = f * kFrame;
    }
    // The tolerance is far below one frame (about 0.0167 s), so an event that is a single frame
    // early or late fails.
    EXPECT_NEAR(fadeLifts, c.fadeLifts, 1e-3);
    EXPECT_NEAR(compAt, c.compAt, 1e-3);
    EXPECT_EQ(compRuns(), 1);
    EXPECT_FALSE(logged("no operation"));
  }
}

TEST_F(PlayerHandlerTest, ClosingStepsOfEndContactAndLevelSix) {
  startWithHandler(6);
  vel::GameObject* end = item("End");
  enter(end);
  EXPECT_FALSE(end->activeSelf());
  EXPECT_FALSE(player->activeSelf());
  runSeconds(1);
  // The handler's own object is hidden, yet its delayed calls run.
  EXPECT_FALSE(cl({1})->activeSelf());
  EXPECT_TRUE(cl({5})->activeSelf());
  EXPECT_EQ(compRuns(), 1);

  startWithHandler(6);
  // Shown on purpose: it is still active after the event, so sixCompleteEventCall shows child 5
  // without hiding child 1.
  cl({1})->setActive(true);
  ph->sixCompleteEventCall();
  runSeconds(1);
  EXPECT_TRUE(cl({5})->activeSelf());
  EXPECT_TRUE(cl({1})->activeSelf());
}

TEST_F(PlayerHandlerTest, JumpStopSwapsThePlayersChildrenAndNeverEndsTheLevel) {
  startWithHandler(7);
  runSeconds(2.1);
  // Made active so that the swap has something to hide. After it, child 2 is the only one of the
  // first three still shown, and the joystick has to point at it.
  player->child(1)->setActive(true);
  vel::GameObject* stop = item("JumpStop");
  enter(stop);
  EXPECT_FALSE(stop->activeSelf());
  EXPECT_TRUE(ph->BlackImg->activeSelf());
  runSeconds(1);
  EXPECT_FALSE(player->child(0)->activeSelf());
  EXPECT_FALSE(player->child(1)->activeSelf());
  EXPECT_TRUE(player->child(2)->activeSelf());
  EXPECT_EQ(joystick->animal, player->child(2));
  EXPECT_TRUE(ph->BlackImg->activeSelf());
  runSeconds(1);
  EXPECT_FALSE(ph->BlackImg->activeSelf());
  // Waits well beyond the swap at 1 s and the fade's lift at 2 s, to prove that no completion
  // follows later.
  runSeconds(5);
  EXPECT_EQ(compRuns(), 0);
  EXPECT_FALSE(gh->CompleteDialog->activeSelf());
}

TEST_F(PlayerHandlerTest, CoinsEndLevelsEightAndTwelveAtTheirCounts) {
  struct Case {
    int level;
    int coinsToEnd;  // 0: coins never end the level
  };
  for (const Case c : {Case{8, 10}, Case{12, 20}, Case{3, 0}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    startWithHandler(c.level);
    // Where coins never end the level, 25 are collected, more than either ending count, so a limit
    // applied to the wrong level would show.
    const int coins = c.coinsToEnd > 0 ? c.coinsToEnd : 25;
    for (int i = 1; i <= coins; ++i) {
      vel::GameObject* coin = item("Coin");
      enter(coin);
      EXPECT_FALSE(coin->activeSelf());
      // No frame runs inside the loop, so a scheduled completion stays pending. In level 8 coins 1
      // to 9 must leave none, and coin 10 exactly one.
      const bool ends = c.coinsToEnd > 0 && i >= c.coinsToEnd;
      ASSERT_EQ(ph->pendingCalls("GameComplete"), ends ? 1 : 0) << "coin " << i;
    }
    EXPECT_EQ(ph->coincount, coins);
    EXPECT_EQ(gh->CoinSound->playCount(), coins);
  }
}

TEST_F(PlayerHandlerTest, CheckpointRoutesAdvanceOneStepPerTag) {
  struct Case {
    const char* tag;
    // A pointer to member lets one table drive both routes; it is applied to the current handler
    // with ph->*c.route.
    std::vector<vel::GameObject*> PlayerHandlerScript::*route;
    int from;
    int to;  // -1: ggost
    bool showsChild1;
  };
  const Case cases[] = {
      {"Check1", &PlayerHandlerScript::chekpoints, 0, 1, false},
      {"Check2", &PlayerHandlerScript::chekpoints, 1, 2, true},
      {"c1", &PlayerHandlerScript::level6checkpoints, 0, 1, true},
      {"c2", &PlayerHandlerScript::level6checkpoints, 1, 2, true},
      {"c3", &PlayerHandlerScript::level6checkpoints, 2, 3, true},
      {"c4", &PlayerHandlerScript::level6checkpoints, 3, -1, true},
  };
  startWithHandler(6);
  int plays = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    auto& route = ph->*c.route;
    // Sets the step being left active whatever the earlier cases did, so its hiding is tested in
    // every case.
    route[static_cast<std::size_t>(c.from)]->setActive(true);
    vel::GameObject* next = c.to < 0 ? ph->ggost : route[static_cast<std::size_t>(c.to)];
    enter(item(c.tag));
    EXPECT_FALSE(route[static_cast<std::size_t>(c.from)]->activeSelf());
    EXPECT_TRUE(next->activeSelf());
    EXPECT_TRUE(markerOn(next));
    EXPECT_EQ(next->child(1)->activeSelf(), c.showsChild1);
    // The expected count grows by one per case, so each contact must play the sound exactly once.
    EXPECT_EQ(ph->sound->playCount(), ++plays);
  }
}

TEST_F(PlayerHandlerTest, PreyPicksHaveTheirLevelsEffects) {
  // Levels 5 and 11: the first pick reveals the den; the second only hides and counts.
  for (int level : {5, 11}) {
    SCOPED_TRACE("level " + std::to_string(level));
    startWithHandler(level);
    for (int pick = 1; pick <= 2; ++pick) {
      // Hidden again before each pick, so the check below sees this pick's effect alone: shown
      // after pick 1, still hidden after pick 2.
      cl({6})->setActive(false);
      vel::GameObject* prey = item("Ghost");
      enter(prey);
      ph->PickBtnClicked();
      EXPECT_FALSE(prey->activeSelf());
      EXPECT_FALSE(ph->PickBtn->activeSelf());
      EXPECT_EQ(ph->Ghost, prey);  // the reference stays
      EXPECT_EQ(ph->GhostPickCount, pick);
      EXPECT_EQ(cl({6})->activeSelf(), pick == 1);
    }
    // Checked after the second pick, when the den itself is hidden again. The marker and child 1
    // keep the state the first pick gave them, since activeSelf reads an object's own flag and not
    // its parent's.
    EXPECT_TRUE(markerOn(cl({6})));
    EXPECT_TRUE(cl({6, 1})->activeSelf());
    EXPECT_EQ(ph->GhostinJaw->activeSelf(), level == 11);
    EXPECT_EQ(cl({3, 0})->activeSelf(), level == 11);
  }

  // Level 9: the second pick shows the closing group, its child 1 and Obj2.
  startWithHandler(9);
  enter(item("Ghost"));
  ph->PickBtnClicked();
  EXPECT_FALSE(ph->Obj2->activeSelf());
  EXPECT_FALSE(cl({4})->activeSelf());
  enter(item("Ghost"));
  ph->PickBtnClicked();
  EXPECT_TRUE(ph->Obj2->activeSelf());
  EXPECT_TRUE(cl({4})->activeSelf());
  EXPECT_TRUE(cl({4, 1})->activeSelf());

  // Level 6: only the first pick starts the completion. The pick control's wiring holds the
  // animal still after the pick (delay); the cut-scene has hidden it, so nothing is started.
  startWithHandler(6);
  enter(item("Ghost"));
  ph->PickBtnClicked();
  ph->delay();
  EXPECT_FALSE(player->activeSelf());
  EXPECT_FALSE(logged("a sequence cannot start"));
  EXPECT_EQ(ph->pendingCalls("leve6cut"), 1);
  enter(item("Ghost"));
  ph->PickBtnClicked();
  // Still one pending call, not two: the second prey is counted but does not queue the cut-scene
  // again.
  EXPECT_EQ(ph->pendingCalls("leve6cut"), 1);
  EXPECT_EQ(ph->GhostPickCount, 2);

  // A level without a prey step: nothing happens, the button stays.
  startWithHandler(7);
  vel::GameObject* prey = item("Ghost");
  enter(prey);
  ph->PickBtnClicked();
  EXPECT_TRUE(prey->activeSelf());
  EXPECT_TRUE(ph->PickBtn->activeSelf());
  EXPECT_EQ(ph->GhostPickCount, 0);
}

TEST_F(PlayerHandlerTest, PlantAndPowerPicks) {
  // The power stone does nothing outside level 8.
  startWithHandler(7);
  vel::GameObject* other = item("power");
  enter(other);
  ph->PickBtnClicked();
  EXPECT_TRUE(other->activeSelf());
  EXPECT_EQ(keys::read(keys::skillLockedKey(1)), 0);

  startWithHandler(8);
  vel::GameObject* plant = item("Plant");
  enter(plant);
  ph->PickBtnClicked();
  EXPECT_FALSE(plant->activeSelf());
  // The marker component stays enabled and only its markerActive flag drops, unlike a goal
  // contact, which disables the component.
  EXPECT_TRUE(plant->get<vel::MinimapMarker>()->enabled());
  EXPECT_FALSE(plant->get<vel::MinimapMarker>()->markerActive);
  EXPECT_TRUE(ph->PlantinJaw->activeSelf());
  EXPECT_FALSE(ph->PickBtn->activeSelf());
  // Clears the handler's Plant reference, so the next press has only the stone to act on.
  leave(plant);

  vel::GameObject* stone = item("power");
  enter(stone);
  ph->PickBtnClicked();
  EXPECT_FALSE(stone->activeSelf());
  // Unlike the plant, the stone leaves the button up and its reference in place.
  EXPECT_TRUE(ph->PickBtn->activeSelf());
  EXPECT_EQ(ph->power, stone);
  EXPECT_EQ(store().getInt("SkillLocked2", 0), 1);
  // This completion is queued on the level controller, not on the player handler as the coin and
  // goal endings are.
  EXPECT_EQ(gh->pendingCalls("GameComplete"), 1);  // Final's
  runSeconds(1.05);
  EXPECT_TRUE(gh->CompleteDialog->activeSelf());
}

TEST_F(PlayerHandlerTest, ObjokHandsLevelNineToThePlayerAndTheThreeTigers) {
  startWithHandler(9);
  // The controls, the controller and the ibex scripts are put in the opposite of their expected
  // state, so objok has to change each one.
  gh->GameplayButtons->setActive(false);
  playerController->setEnabled(false);
  for (auto* b : gh->ibex) b->get<EnemyScript>()->setEnabled(true);
  ph->objok();
  EXPECT_TRUE(gh->GameplayButtons->activeSelf());
  EXPECT_TRUE(playerController->enabled());
  EXPECT_FALSE(cl({0})->activeSelf());
  EXPECT_TRUE(cl({1})->activeSelf());
  EXPECT_TRUE(markerOn(cl({1, 0, 0})));
  EXPECT_TRUE(cl({1, 0, 0, 4})->activeSelf());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(gh->Tigers9[static_cast<std::size_t>(i)]->get<vel::AnimalController>()->enabled());
    EXPECT_TRUE(gh->Tigers9[static_cast<std::size_t>(i)]->child(0)->child(0)->activeSelf());
    EXPECT_FALSE(gh->ibex[static_cast<std::size_t>(i)]->get<EnemyScript>()->enabled());
  }

  // A short array warns and the rest goes on.
  gh->ibex.pop_back();
  ph->objok();
  EXPECT_TRUE(logged("out of range of GameplayHandlerScript.ibex"));
}

TEST_F(PlayerHandlerTest, AttackDelayHoldsTheOwnControllerForThreeQuartersOfASecond) {
  startWithHandler(7);
  ph->delay();
  EXPECT_FALSE(playerController->enabled());
  // 0.7 s and then 0.8 s bracket the 0.75 s hold.
  runSeconds(0.7);
  EXPECT_FALSE(playerController->enabled());
  runSeconds(0.1);
  EXPECT_TRUE(playerController->enabled());
}

TEST_F(PlayerHandlerTest, LevelElevenClosingSceneTimeline) {
  startWithHandler(11);
  runSeconds(2.1);
  // The clock of the closing scene starts at this contact. The waits below add up to 1.45, 1.55,
  // 3.05, 7.05, 7.55, 8.45, 8.55, 9.45 and 9.55 s, so changing one wait moves all the later
  // checks.
  enter(item("Complete"));
  runSeconds(1.45);
  EXPECT_EQ(cl({4, 2})->get<vel::RigidBody>(), nullptr);
  runSeconds(0.1);  // 1.5 s: the branch falls and the mother calls
  EXPECT_NE(cl({4, 2})->get<vel::RigidBody>(), nullptr);
  EXPECT_TRUE(gh->obj3->activeSelf());
  EXPECT_TRUE(ph->BlackImg->activeSelf());
  EXPECT_FALSE(walker->Walk);
  runSeconds(1.5);                           // 3 s
  EXPECT_FALSE(ph->BlackImg->activeSelf());  // lifted at 2 s
  EXPECT_TRUE(walker->Walk);
  EXPECT_FALSE(walker->Sniff);
  runSeconds(4);  // 7 s
  EXPECT_FALSE(walker->Walk);
  EXPECT_TRUE(walker->Sniff);
  EXPECT_EQ(lines("Abc"), 0u);
  runSeconds(0.5);  // 7.5 s: CompleteEventCall
  EXPECT_EQ(lines("Abc"), 1u);
  EXPECT_TRUE(ph->BlackImg->activeSelf());
  // CompleteEventCall began at 7.5 s, and its own delays count from there: Comp 1 s later at 8.5
  // s, the fade's lift 2 s later at 9.5 s.
  runSeconds(0.9);
  EXPECT_EQ(compRuns(), 0);
  runSeconds(0.1);  // 8.5 s
  EXPECT_EQ(compRuns(), 1);
  runSeconds(0.9);
  EXPECT_TRUE(ph->BlackImg->activeSelf());
  runSeconds(0.1);  // 9.5 s
  EXPECT_FALSE(ph->BlackImg->activeSelf());
}

TEST_F(PlayerHandlerTest, LevelTwelveClosingSceneTimeline) {
  startWithHandler(12);
  runSeconds(2.1);
  enter(item("Complete"));
  runSeconds(2.95);
  EXPECT_TRUE(cl({2, 1, 1})->activeSelf());
  runSeconds(0.1);  // 3 s
  EXPECT_FALSE(cl({2, 1, 1})->activeSelf());
  EXPECT_TRUE(cl({2, 2, 1})->activeSelf());
  EXPECT_FALSE(ph->BlackImg->activeSelf());
  runSeconds(4);  // 7 s: the fade again, the swamp gives way to the aftermath
  EXPECT_TRUE(ph->BlackImg->activeSelf());
  EXPECT_FALSE(cl({2})->activeSelf());
  EXPECT_TRUE(cl({3})->activeSelf());
  runSeconds(0.5);
  EXPECT_FALSE(ph->BlackImg->activeSelf());
  runSeconds(5.4);
  EXPECT_FALSE(cl({3, 1, 0, 0})->get<vel::Animator>()->getBool("Death"));
  // The waits since the contact now total 780 frames, exactly 13 s at 60 frames per second.
  // Landing on that very frame matters, because Comp must not have run yet here and must have run
  // one frame later.
  runSeconds(0.05);  // 13 s: the frame in which the last wait ends
  EXPECT_TRUE(cl({3, 1, 0, 0})->get<vel::Animator>()->getBool("Death"));
  EXPECT_FALSE(cl({3, 1, 0, 1})->get<vel::Animator>()->getBool("Death"));
  EXPECT_TRUE(cl({3, 1, 1, 0})->get<vel::Animator>()->getBool("Idle"));
  EXPECT_TRUE(cl({3, 1, 1, 1})->get<vel::Animator>()->getBool("Idle"));
  EXPECT_TRUE(ph->BlackImg->activeSelf());
  EXPECT_EQ(compRuns(), 0);
  runSeconds(1.0 / 60);  // "GameComplete" after 0 s
  EXPECT_EQ(compRuns(), 1);
}

TEST_F(PlayerHandlerTest, PauseHoldsTheClosingScene) {
  startWithHandler(11);
  runSeconds(2.1);
  enter(item("Complete"));
  vel::time::setTimeScale(0);
  // Frames run for 20 s while game time stands still, far longer than the 1.5 s the branch needs
  // to fall.
  runSeconds(20);
  EXPECT_EQ(cl({4, 2})->get<vel::RigidBody>(), nullptr);
  vel::time::setTimeScale(1);
  // The full wait is still ahead after the pause: 1.55 s of running time is just past the 1.5 s
  // step, so paused time did not count towards it.
  runSeconds(1.55);
  EXPECT_NE(cl({4, 2})->get<vel::RigidBody>(), nullptr);
}

TEST_F(PlayerHandlerTest, MissingSceneDataWarnsAndGoesOn) {
  startWithHandler(12);
  ph->chekpoints.clear();
  // With one step left, c1 finds no step 1 to show and c4 no step 3 to hide, so both ends of a
  // move are tried out of range.
  ph->level6checkpoints.resize(1);
  ph->ggost = nullptr;
  for (const char* tag : {"Check1", "Check2", "c1", "c4"}) enter(item(tag));
  EXPECT_TRUE(logged("out of range of PlayerHandlerScript.chekpoints"));
  EXPECT_TRUE(logged("out of range of PlayerHandlerScript.level6checkpoints"));

  // No level controller: every step that needs it warns; the handler's own steps still run.
  ph->Handler = nullptr;
  // Twenty coins reach level 12's ending count, so the ending itself is also tried without a level
  // controller.
  for (int i = 0; i < 20; ++i) enter(item("Coin"));
  EXPECT_EQ(ph->coincount, 20);
  EXPECT_TRUE(logged("no Handler (level controller)"));
  enter(item("Complete"));
  // Longer than the 13 s closing scene, so its later steps have had their time as well. The fade
  // must have lifted, yet Comp cannot run without the controller.
  runSeconds(14);
  EXPECT_FALSE(ph->BlackImg->activeSelf());
  EXPECT_EQ(compRuns(), 0);

  // A goal without marker or collider, and a level without the closing scene's children.
  ph->Handler = gh;
  // Loops over a copy of the child list, so destroying a child cannot disturb the iteration.
  for (vel::GameObject* child : std::vector<vel::GameObject*>(gh->CL->children()))
    vel::scene::destroy(*child);
  runSeconds(0.1);
  vel::GameObject& bare = vel::scene::create("BareGoal");
  bare.setTag("Complete");
  ph->onTriggerEnter(bare.add<vel::BoxCollider>());
  EXPECT_TRUE(logged("no MinimapMarker on /BareGoal"));
  // The scene touches child 2 at the contact but child 3 only at 7 s, so the second warning needs
  // this wait.
  runSeconds(14);
  EXPECT_TRUE(logged("no child at /2"));
  EXPECT_TRUE(logged("no child at /3"));
}

}  // namespace

// The companion tiger, the ambient walkers and the gliders, each in a small scene built in
// code around a disabled level controller (only its `tuto` flag is read here).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/play/gameplay_handler_script.h"
#include "game/register_game_components.h"
#include "game/wildlife/ai_w_alk.h"
#include "game/wildlife/aiwa.h"
#include "game/wildlife/botanima.h"
#include "game/wildlife/follow_script.h"
#include "game/wildlife/tiger_n_cp.h"
#include "platform/components/animal_controller.h"
#include "platform/components/animator.h"
#include "platform/components/audio_source.h"
#include "platform/components/box_collider.h"
#include "platform/components/rigid_body.h"
#include "platform/object.h"
#include "platform/time.h"
#include "tests/support/game_fixture.h"

namespace {

using vel::Vec3;

// The walkers and gliders here move one unit per second, so this is also the distance, about
// 0.0167, that they cover in one frame.
constexpr float kStep = 1.0f / 60.0f;  // the engine's headless frame step

// Tests place their objects in `scene` before start(); afterwards they reach the running scene
// through engine.scene().
class CompanionsTest : public vel::test::SceneFixture {
 protected:
  CompanionsTest() : SceneFixture("Tiger Scene") {}

  // The level controller with its own hooks off, as the scene's would be before play.
  GameplayHandlerScript& controller() {
    // A disabled controller is enough for these tests: the tutorial animal still finds it and
    // reads `tuto` from it.
    auto& gh = object("Level Controller").add<GameplayHandlerScript>();
    gh.setEnabled(false);
    return gh;
  }
};

// Positions are the sum of many float steps, 60 for each second, so they are compared per axis
// with a small tolerance instead of exactly.
void expectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// --- The companion tiger ---

struct TigerParts {
  // Plain pointers into the scene that buildTiger() was given; they are of use only as long as
  // that scene lives.
  vel::GameObject* tiger;
  TigerNCp* script;
  vel::AnimalController* controller;
  vel::RigidBody* body;
};

// An allied tiger as the scene gives it: controller and body in the given state, ten children
// (child 9 its follow ring).
TigerParts buildTiger(vel::Scene& scene, vel::GameObject* player, bool controllerOn,
                      bool kinematic) {
  vel::GameObject& tiger = scene.create("AllyTiger0", nullptr);
  auto& controller = tiger.add<vel::AnimalController>();
  controller.setEnabled(controllerOn);
  auto& body = tiger.add<vel::RigidBody>();
  body.isKinematic = kinematic;
  auto& script = tiger.add<TigerNCp>();
  script.player = player;
  // The ring is looked up as child 9, so all ten children are needed for it to exist.
  for (int i = 0; i < 10; ++i) scene.create("Part" + std::to_string(i), &tiger);
  return {&tiger, &script, &controller, &body};
}

struct SwitchCase {
  const char* what;
  bool onBefore;  // controller on and body dynamic as the scene gives them, or off and kinematic
  float distance;
  bool onAfter;
};

// The rule has two limits, and both include their own value: at 40 or more the tiger switches off,
// at 15 or less it switches on, and in between it keeps the state it had. The pairs 40 and 39.9,
// and 15 and 15.1, pin each limit from both sides.
TEST_F(CompanionsTest, TigerSwitchesAtFortyAndFifteenAndKeepsItsStateInBetween) {
  const SwitchCase cases[] = {
      {"exactly 40 switches off", true, 40, false},
      {"far away switches off", true, 120, false},
      {"just inside 40 stays on", true, 39.9f, true},
      {"dead band keeps it off", false, 20, false},
      {"just outside 15 stays off", false, 15.1f, false},
      {"exactly 15 switches on", false, 15, true},
      {"close by switches on", false, 2, true},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case keeps the state reached by the last one out of it. It must come
    // before object(), which adds to the current `scene`.
    scene = engine.newScene("Tiger Scene");
    vel::GameObject& player = object("Player");
    // The tiger stays at the origin, so the player's z is the distance itself.
    player.setPosition({0, 0, c.distance});
    // The two states are opposites: a tiger that is on has its controller enabled and its body not
    // kinematic.
    TigerParts p = buildTiger(*scene, &player, c.onBefore, !c.onBefore);
    start();
    // Running three frames means that a switch must also hold on the frames after it.
    engine.runFrames(3);
    EXPECT_FLOAT_EQ(p.script->distance, c.distance);
    EXPECT_EQ(p.controller->enabled(), c.onAfter);
    EXPECT_EQ(p.body->isKinematic, !c.onAfter);
  }
}

TEST_F(CompanionsTest, TigerFollowsThePlayerAcrossTheDeadBand) {
  vel::GameObject& player = object("Player");
  TigerParts p = buildTiger(*scene, &player, true, false);
  start();
  // Out to 40 and back: off at 40, still off at 20, on again at 15, still on at 30.
  const std::pair<float, bool> walk[] = {{10, true},  {30, true}, {40, false},
                                         {20, false}, {15, true}, {30, true}};
  for (auto [d, on] : walk) {
    SCOPED_TRACE(d);
    player.setPosition({d, 0, 0});
    engine.frame();
    EXPECT_EQ(p.controller->enabled(), on);
    EXPECT_EQ(p.body->isKinematic, !on);
  }
}

TEST_F(CompanionsTest, TigerHidesItsRingInTheCompletionZoneAndSwitchesOffByName) {
  vel::GameObject& player = object("Player");
  TigerParts p = buildTiger(*scene, &player, true, false);
  start();
  vel::GameObject* ring = p.tiger->child(9);

  // The coin goes first to show that a trigger with another tag leaves the ring alone. These
  // objects are made in engine.scene() because the scene is already running.
  vel::GameObject& coin = engine.scene()->create("Coin", nullptr);
  coin.setTag("Coin");
  engine.deliverTriggerEnter(*p.tiger, coin.add<vel::BoxCollider>());
  EXPECT_TRUE(ring->activeSelf());

  vel::GameObject& zone = engine.scene()->create("Den", nullptr);
  zone.setTag("Complete");
  engine.deliverTriggerEnter(*p.tiger, zone.add<vel::BoxCollider>());
  EXPECT_FALSE(ring->activeSelf());

  // The name must be spelt as it is bound, odd as it looks. The check comes before another frame
  // runs because the player is at distance 0, inside the range where the distance rule switches
  // the controller on.
  EXPECT_TRUE(p.script->callByName("diablecontroller"));
  EXPECT_FALSE(p.controller->enabled());
}

TEST_F(CompanionsTest, TigerWithMissingSceneDataWarnsOnceAndGoesOn) {
  // No player, no controller, no body, no children.
  vel::GameObject& lone = object("LoneTiger");
  // Added with nothing else on the object, so each part the script looks for is absent.
  auto& loneScript = lone.add<TigerNCp>();
  // A player but neither controller nor body.
  vel::GameObject& player = object("Player");
  vel::GameObject& bare = object("BareTiger");
  bare.add<TigerNCp>().player = &player;
  start();
  // Sixty frames pass, so a warning given on every frame would show up as a count far above one.
  runSeconds(1);
  // This call needs the controller that the lone tiger lacks; it must do without it, and the total
  // for that warning must still be one.
  loneScript.diablecontroller();

  EXPECT_EQ(logged("TigerNCp on /LoneTiger: no player"), 1u);
  EXPECT_EQ(logged("TigerNCp on /LoneTiger: no AnimalController"), 1u);
  EXPECT_EQ(logged("TigerNCp on /BareTiger: no AnimalController"), 1u);
  EXPECT_EQ(logged("TigerNCp on /BareTiger: no RigidBody"), 1u);
  vel::GameObject& zone = engine.scene()->create("Den", nullptr);
  zone.setTag("Complete");
  engine.deliverTriggerEnter(lone, zone.add<vel::BoxCollider>());
  EXPECT_EQ(logged("TigerNCp on /LoneTiger: no child 9 to hide"), 1u);
}

// --- The walkers ---

TEST_F(CompanionsTest, TutorialAnimalWalksAlongItsForwardAxisOnlyWhileTheCutSceneFlagIsSet) {
  // The controller may be disabled and still be found, as the check on TUT below shows.
  GameplayHandlerScript& gh = controller();
  vel::GameObject& animal = object("TutorialDeer");
  animal.setRotation(vel::Quat::fromEuler({0, 90, 0}));  // facing +x
  auto& aiwa = animal.add<AIWA>();
  start();
  EXPECT_EQ(aiwa.TUT, &gh);

  runSeconds(1);
  expectNear(animal.position(), {0, 0, 0});
  // Two seconds at one unit per second give x = 2. Moving on x and not on z shows that the animal
  // follows its own turned forward axis and not the world's.
  gh.tuto = true;
  runSeconds(2);
  expectNear(animal.position(), {2, 0, 0});
  gh.tuto = false;
  runSeconds(1);
  expectNear(animal.position(), {2, 0, 0});
}

TEST_F(CompanionsTest, WalkerStepsBeforeSniffingAndThenStandsWithItsSounds) {
  vel::GameObject& music = object("Music");
  auto& gp = music.add<vel::AudioSource>();
  // Looping keeps the music from ending by itself, so when it stops playing the walker must have
  // paused it.
  gp.loop = true;
  vel::GameObject& animal = object("Sniffer");
  auto& animator = animal.add<vel::Animator>();
  auto& own = animal.add<vel::AudioSource>();
  // Starts off so that the later check shows the sniffing switched it on.
  own.setEnabled(false);
  auto& walker = animal.add<AiWAlk>();
  walker.Gp = &gp;
  walker.Walk = true;  // cleared on start whatever the scene says
  walker.Sniff = true;
  start();
  EXPECT_FALSE(walker.Walk);
  EXPECT_FALSE(walker.Sniff);
  gp.play();

  // Set after start(), because the start-up clears both flags.
  walker.Walk = true;
  runSeconds(1);
  expectNear(animal.position(), {0, 0, 1});
  EXPECT_TRUE(animator.getBool("Walk"));
  EXPECT_FALSE(animator.getBool("Sniff"));
  EXPECT_TRUE(gp.isPlaying());

  // The frame with both flags set still takes its step, then the sniffing begins.
  walker.Sniff = true;
  engine.frame();
  expectNear(animal.position(), {0, 0, 1 + kStep});
  EXPECT_FALSE(walker.Walk);
  EXPECT_TRUE(animator.getBool("Sniff"));
  EXPECT_TRUE(animator.getBool("Walk"));  // never cleared
  EXPECT_EQ(gp.state(), vel::AudioSource::State::Paused);
  EXPECT_TRUE(own.enabled());

  // Another second shows that the animal stays where it is and that the music is not resumed.
  runSeconds(1);
  expectNear(animal.position(), {0, 0, 1 + kStep});
  EXPECT_EQ(gp.state(), vel::AudioSource::State::Paused);
}

TEST_F(CompanionsTest, WalkerWithoutItsPartsWarnsOnceEachAndStillWalks) {
  vel::GameObject& animal = object("Sniffer");
  auto& walker = animal.add<AiWAlk>();
  start();
  walker.Walk = true;
  runSeconds(0.5);
  walker.Sniff = true;
  runSeconds(0.5);
  // Thirty frames of walking give 0.5, and the frame that sees both flags adds one last step,
  // exactly as it does for a walker with all its parts.
  expectNear(animal.position(), {0, 0, 0.5f + kStep});
  EXPECT_EQ(logged("AiWAlk on /Sniffer: no Animator"), 1u);
  EXPECT_EQ(logged("AiWAlk on /Sniffer: no Gp"), 1u);
  EXPECT_EQ(logged("AiWAlk on /Sniffer: no AudioSource"), 1u);
}

TEST_F(CompanionsTest, PauseHoldsEveryWalkerAndGliderUntilTimeRunsAgain) {
  GameplayHandlerScript& gh = controller();
  gh.tuto = true;
  vel::GameObject& tutorial = object("TutorialDeer");
  tutorial.add<AIWA>();
  vel::GameObject& sniffer = object("Sniffer");
  sniffer.add<vel::Animator>();
  auto& walker = sniffer.add<AiWAlk>();
  vel::GameObject& target = object("Target");
  // Fifty units away, so the glider stays well outside its halting distance for the whole test.
  target.setPosition({0, 0, 50});
  vel::GameObject& glider = object("Glider");
  glider.add<FollowScript>().Target = &target;
  start();
  walker.Walk = true;

  // Frames still run at time scale 0, but no game time passes in them, so 120 frames must move
  // nobody. The scale is not tied to this scene, so it is set back to 1 before the second half.
  vel::time::setTimeScale(0);
  runSeconds(2);
  for (vel::GameObject* o : {&tutorial, &sniffer, &glider}) expectNear(o->position(), {0, 0, 0});
  vel::time::setTimeScale(1);
  runSeconds(1);
  for (vel::GameObject* o : {&tutorial, &sniffer, &glider}) expectNear(o->position(), {0, 0, 1});
}

TEST_F(CompanionsTest, RestingAnimalWakesAfterTwoSecondsAndWalksOneStepTwoSecondsLater) {
  vel::GameObject& animal = object("Sleeper");
  animal.setRotation(vel::Quat::fromEuler({0, -90, 0}));  // facing -x
  auto& animator = animal.add<vel::Animator>();
  animator.setBool("Rest", true);
  animal.add<botanima>();
  start();

  // The 120th frame completes two seconds, so stopping at 119 checks that the wake-up is not a
  // frame early. The second wait is counted in the same way.
  engine.runFrames(119);
  EXPECT_TRUE(animator.getBool("Rest"));
  engine.frame();  // 2 s
  EXPECT_FALSE(animator.getBool("Rest"));
  engine.runFrames(119);
  EXPECT_FALSE(animator.getBool("Walk"));
  expectNear(animal.position(), {0, 0, 0});
  engine.frame();  // 4 s
  EXPECT_TRUE(animator.getBool("Walk"));
  expectNear(animal.position(), {-kStep, 0, 0});

  // It ran once: no more steps and no second wake-up.
  animator.setBool("Rest", true);
  runSeconds(10);
  expectNear(animal.position(), {-kStep, 0, 0});
  EXPECT_TRUE(animator.getBool("Rest"));
}

// --- The gliders ---

TEST_F(CompanionsTest, GliderApproachesAtOneUnitPerSecondAndHaltsWithinThree) {
  vel::GameObject& target = object("Target");
  target.setPosition({0, 0, 10});
  vel::GameObject& glider = object("Glider");
  auto& follow = glider.add<FollowScript>();
  follow.Target = &target;
  follow.isDis = false;  // set on start whatever the scene says
  start();
  EXPECT_TRUE(follow.isDis);

  runSeconds(2);
  expectNear(glider.position(), {0, 0, 2});
  runSeconds(10);  // halts as soon as it is closer than 3
  EXPECT_FALSE(follow.isDis);
  // With the target at 10, a distance of 3 is reached at z = 7. The halt may lie up to one step
  // before that, with a little room for rounding.
  EXPECT_LT(glider.position().z, 7.0f + 1e-4f);
  EXPECT_GT(glider.position().z, 7.0f - kStep - 1e-4f);
  const Vec3 halted = glider.position();

  // The target walks off: the glider sets off again once it is 3 or more away.
  target.setPosition({0, 0, 20});
  runSeconds(1);
  EXPECT_TRUE(follow.isDis);
  // The first of the 60 frames finds the target far away and only sets isDis again; the remaining
  // 59 move the glider, which makes the distance one step short of 1.
  EXPECT_NEAR(glider.position().z, halted.z + 1 - kStep, 1e-3f);
}

TEST_F(CompanionsTest, GliderAtExactlyThreeKeepsGoingAndNeverOvershoots) {
  vel::GameObject& target = object("Target");
  target.setPosition({0, 0, 3});
  vel::GameObject& glider = object("Glider");
  glider.add<FollowScript>().Target = &target;
  start();
  auto& follow = *glider.get<FollowScript>();

  vel::time::setTimeScale(0);  // hold the distance at exactly 3
  engine.frame();
  EXPECT_TRUE(follow.isDis);
  vel::time::setTimeScale(1);
  // The step brings the distance to 3 - 1/60, below the limit, so the flag is already cleared at
  // the end of the same frame.
  engine.frame();
  expectNear(glider.position(), {0, 0, kStep});
  EXPECT_FALSE(follow.isDis);

  // A target closer than one frame's step is reached, not passed.
  scene = engine.newScene("Tiger Scene");
  vel::GameObject& near = object("NearTarget");
  // Less than a third of the 0.0167 that one frame allows, so an unlimited step would pass the
  // target.
  near.setPosition({0.005f, 0, 0});
  vel::GameObject& closeGlider = object("CloseGlider");
  closeGlider.add<FollowScript>().Target = &near;
  start();
  engine.frame();
  expectNear(closeGlider.position(), {0.005f, 0, 0});
}

TEST_F(CompanionsTest, GliderWithoutTargetAndTutorialAnimalWithoutControllerWarnOnce) {
  object("Glider").add<FollowScript>();
  object("TutorialDeer").add<AIWA>();
  start();
  runSeconds(1);
  EXPECT_EQ(logged("FollowScript on /Glider: no Target"), 1u);
  EXPECT_EQ(logged("AIWA on /TutorialDeer: no level controller"), 1u);
  // Without a controller there is no flag to allow the walk, so the animal has to stay where it
  // was placed.
  expectNear(engine.scene()->findPath("/TutorialDeer")->position(), {0, 0, 0});
}

// --- Registration: scene files name these classes, fields and operations ---

TEST(CompanionsRegistration, EveryClassIsRegisteredWithTheNamesSceneDataUses) {
  // An empty registry of its own is enough here; no engine or scene is needed to look up the
  // names.
  vel::ComponentRegistry registry;
  vel::registerGameComponents(registry);
  struct Names {
    const char* type;
    std::vector<const char*> fields;
    std::vector<const char*> operations;
    std::vector<const char*> sequences;
  };
  // The names are compared exactly, so renaming one in a binding fails here as well as in the
  // scene data that uses it. Note that "walk" is an operation of AiWAlk but a sequence of
  // botanima.
  const Names all[] = {
      {"TigerNCp", {"player", "distance"}, {"diablecontroller"}, {}},
      {"AIWA", {"TUT"}, {}, {}},
      {"AiWAlk", {"Walk", "Sniff", "Gp"}, {"walk"}, {}},
      {"botanima", {}, {}, {"walk"}},
      {"FollowScript", {"Target", "isDis"}, {}, {}},
      {"CheethaScript", {}, {}, {}},
  };
  for (const Names& n : all) {
    SCOPED_TRACE(n.type);
    const vel::ClassBinding* table = registry.find(n.type);
    // The pointer is read right after, so a missing class has to end the test here; the classes
    // further down the list are then not checked.
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->create);
    for (const char* f : n.fields) EXPECT_NE(table->field(f), nullptr) << f;
    for (const char* o : n.operations) EXPECT_NE(table->operation(o), nullptr) << o;
    for (const char* s : n.sequences) EXPECT_NE(table->sequence(s), nullptr) << s;
  }
}

}  // namespace

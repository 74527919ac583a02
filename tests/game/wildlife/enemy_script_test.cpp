/*
 * Checks how a target animal picks its behaviour from its distance to the player, how it takes
 * hits, dies and is removed, and how it copes with incomplete scenes. build() turns a Layout into
 * a running scene; stepWithPlayerAt() then raises the controller's Move event for one movement
 * step, and touch() delivers a trigger entry that can count as a hit. Move belongs to the class
 * and not to a scene, so tests that build twice clear it in between to leave a single subscriber.
 * Results are read from the animal's parts, the controller, the profile and the log.
 */
#include "game/wildlife/enemy_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "platform/components/animator.h"
#include "platform/components/audio_source.h"
#include "platform/components/box_collider.h"
#include "platform/components/image.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/minimap_marker.h"
#include "platform/components/nav_agent.h"
#include "platform/format.h"
#include "platform/scene.h"
#include "tests/support/game_fixture.h"

namespace {

using vel::Vec3;

// How one test wants its animal laid out.
struct Layout {
  AnimalType kind = AnimalType::Fox;
  // Stored as the current level. It changes the rules in some levels: 7 shortens the fight range,
  // 9 keeps the hunter as the target, and 11 leaves a prey copy after a kill.
  int level = 1;
  Vec3 animalAt{0, 0, 20};              // world position (its parent sits at the origin)
  std::vector<Vec3> route{{40, 0, 0}};  // world positions of the route points
  // Without a controller no player is made either, so stepWithPlayerAt() cannot be used.
  bool withController = true;
  bool withHealthBar = true;
  // When false, the pointers to these four parts stay unset and flag() cannot be called until
  // addParts() has run.
  bool withParts = true;  // agent, animator, box and minimap marker
};

// A controller with a player, and one animal target: a parent holding the animal at child 0
// and its route points at child 1. The controller's own hooks stay off, so its level flow
// (briefing, completion) does not run; the tests raise Move themselves as the controller
// does during play.
class EnemyScriptTest : public vel::test::GameTest {
 protected:
  EnemyScriptTest() {
    vel::registerEngineComponents(engine.registry());
    engine.setProfile(std::make_unique<vel::MemoryProfileStore>());
  }

  void build(const Layout& layout) {
    // Written before the scene starts, since the animal's behaviour depends on the level from its
    // set-up onwards.
    keys::write(keys::CurrentLevel, layout.level);
    auto s = engine.newScene("Tiger Scene");
    if (layout.withController) {
      vel::GameObject& controllerObject = s->create("Level Controller", nullptr);
      controller = &controllerObject.add<GameplayHandlerScript>();
      controller->setEnabled(false);
      player = &s->create("Player", nullptr);
      player->setTag("Player");
      controller->Player = player;
      controller->InsGhost = &s->create("InsGhost", nullptr);
      controller->InsGhost->setTag("Ghost");
      // The prey model itself stays hidden; the level 11 test expects a shown copy of it and an
      // unchanged original.
      controller->InsGhost->setActive(false);
      auto sound = [&](const char* name) {
        return &s->create(name, nullptr).add<vel::AudioSource>();
      };
      controller->AngrySound = sound("AngrySound");
      controller->PigDieSound = sound("PigDieSound");
      controller->FoxDieSound = sound("FoxDieSound");
      controller->DeerDieSound = sound("DeerDieSound");
      controller->BearDieSound = sound("BearDieSound");
    }
    // A separate object from the player, so a test can tell whether the set-up replaced the
    // script's Player or left it alone.
    hunter = &s->create("Hunter", nullptr);

    vel::GameObject& target = s->create("Target", nullptr);
    // Made before "Points" so that it becomes the target's child 0 and the route child 1.
    animal = &s->create("Animal", &target);
    animal->setLocalPosition(layout.animalAt);
    script = &animal->add<EnemyScript>();
    script->AnimalTyp = layout.kind;
    script->Player = hunter;  // what level 9's hand-over would have set
    // Added before the start so that the set-up finds them;
    // PartsAddedWhileHiddenAreFoundWhenShownAgain covers the other order.
    if (layout.withParts) addParts();
    // The health bar path: child 3/0/0, or 1/0/0 for an ibex.
    const int barChild = layout.kind == AnimalType::Ibex ? 1 : 3;
    // Makes every child up to the one that holds the bar, as it is found by index: Part0 to Part3,
    // or Part0 and Part1 for an ibex.
    for (int i = 0; i <= barChild; ++i) s->create("Part" + std::to_string(i), animal);
    if (layout.withHealthBar) {
      vel::GameObject& canvas =
          s->create("Canvas", animal->child(static_cast<std::size_t>(barChild)));
      // The first child of the first child of that part, which completes the path 3/0/0 or 1/0/0.
      bar = &s->create("Bar", &canvas).add<vel::Image>();
    }
    // Added after the numbered parts, so that it does not shift the index that leads to the health
    // bar.
    damageText = &s->create("DamageText", animal);
    script->rest().damagetext = damageText;

    points = &s->create("Points", &target);
    for (std::size_t i = 0; i < layout.route.size(); ++i) {
      vel::GameObject& p = s->create("Point" + std::to_string(i), points);
      p.setLocalPosition(layout.route[i]);
      // Gives each point something visible, which the set-up is expected to switch off.
      p.add<vel::MeshRenderer>();
    }
    // Emptied just before the start, so that the counts in the tests cover the set-up and what
    // follows but nothing from the layout work.
    engine.logRecord().clear();
    engine.startScene(std::move(s));
    // Movement steps and bites have no effect while this is false. It is raised by hand because
    // the controller's own start-up is off.
    if (controller) controller->isGameStart = true;
  }

  void addParts() {
    agent = &animal->add<vel::NavAgent>();
    animator = &animal->add<vel::Animator>();
    box = &animal->add<vel::BoxCollider>();
    marker = &animal->add<vel::MinimapMarker>();
  }

  // One movement step with the player at `at`, as the controller's per-frame update does it.
  void stepWithPlayerAt(Vec3 at) {
    // The position comes first because the step measures the distance while the event is being
    // raised.
    player->setPosition(at);
    GameplayHandlerScript::Move.raise();
  }

  // A trigger entry from an object tagged `tag`.
  void touch(const char* tag) {
    // Every call makes a new object, so two touches are two separate entries, even with the same
    // tag.
    vel::GameObject& o = engine.scene()->create(std::string("Touch ") + tag, nullptr);
    o.setTag(tag);
    engine.deliverTriggerEnter(*animal, o.add<vel::BoxCollider>());
  }

  bool flag(const char* name) const { return animator->getBool(name); }
  std::size_t logged(const char* line) { return engine.logRecord().count(line); }
  // For messages that also carry a distance or the animal's path, where only a part of the line is
  // given.
  bool loggedContaining(const std::string& part) {
    for (const std::string& l : engine.logRecord().lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  vel::Engine engine{vel::EngineConfig{}};
  // These point into the running scene and do not own anything. build() sets only the ones whose
  // objects it creates, so a pointer for an omitted part keeps its earlier value.
  GameplayHandlerScript* controller = nullptr;
  vel::GameObject* player = nullptr;
  vel::GameObject* hunter = nullptr;
  vel::GameObject* animal = nullptr;
  vel::GameObject* points = nullptr;
  vel::GameObject* damageText = nullptr;
  EnemyScript* script = nullptr;
  vel::NavAgent* agent = nullptr;
  vel::Animator* animator = nullptr;
  vel::BoxCollider* box = nullptr;
  vel::MinimapMarker* marker = nullptr;
  vel::Image* bar = nullptr;
};

struct KindCase {
  AnimalType kind;
  const char* tag;
  float attackPower;
  int hitsToKill;
  // Null for kinds that have no statistic of their own; their kills still count in the two general
  // ones.
  const keys::IntKey* killKey;
  // Names a field of the controller and not a particular sound, because each case builds a new
  // controller. Null means that none of the four death sounds may play.
  vel::AudioSource* GameplayHandlerScript::*deathSound;
};

TEST_F(EnemyScriptTest, EachKindGetsItsValuesDiesFromItsHitsAndCountsItsStatistic) {
  const KindCase cases[] = {
      {AnimalType::Rabbit, "Rabbits", 5, 1, &keys::RabbitsKilled,
       &GameplayHandlerScript::PigDieSound},
      {AnimalType::Fox, "Fox", 5, 2, &keys::FoxKilled, &GameplayHandlerScript::FoxDieSound},
      {AnimalType::Deer, "Deer", 5, 2, &keys::DeerKilled, &GameplayHandlerScript::DeerDieSound},
      {AnimalType::Ibex, "Ibex", 5, 2, &keys::IbexKilled, nullptr},
      {AnimalType::Sheep, "Sheep", 5, 2, nullptr, nullptr},
      {AnimalType::Bear, "Bear", 5, 2, &keys::BearKilled, &GameplayHandlerScript::BearDieSound},
      {AnimalType::Moose, "Moose", 5, 2, nullptr, nullptr},
      {AnimalType::Pig, "Pig", 5, 2, &keys::PigKilled, &GameplayHandlerScript::PigDieSound},
      {AnimalType::Crocodile, "Crocodile", 10, 2, nullptr, nullptr},
  };
  // All six are checked after each kill, so a kill counted under the wrong kind fails as well as
  // one not counted.
  const keys::IntKey* kindKeys[] = {&keys::RabbitsKilled, &keys::FoxKilled,  &keys::DeerKilled,
                                    &keys::IbexKilled,    &keys::BearKilled, &keys::PigKilled};
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.tag);
    // Removes the previous case's subscription, so that the size check after build() can expect
    // exactly one.
    GameplayHandlerScript::Move.clear();
    build({.kind = c.kind});
    EXPECT_EQ(animal->tag(), c.tag);
    EXPECT_FLOAT_EQ(script->rest().AttackPower, c.attackPower);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(script->rest().HealthBar, bar);
    EXPECT_EQ(GameplayHandlerScript::Move.size(), 1u);

    // Runs one time fewer than the hits needed. A rabbit gets none here and its bar stays full;
    // the others get one, which takes half of their health.
    for (int hit = 1; hit < c.hitsToKill; ++hit) touch("Player");
    EXPECT_FALSE(flag("Dead"));
    EXPECT_FLOAT_EQ(bar->fill(), c.hitsToKill == 1 ? 1.f : 0.5f);
    touch("Player");
    EXPECT_TRUE(flag("Dead"));
    EXPECT_FLOAT_EQ(bar->fill(), 0);
    EXPECT_EQ(keys::read(keys::HuntedAnimals), 1);
    EXPECT_EQ(keys::read(keys::AnimalsKilled), 1);
    for (const keys::IntKey* k : kindKeys)
      EXPECT_EQ(keys::read(*k), k == c.killKey ? 1 : 0) << k->name;
    // A rabbit uses the pig's sound, so the fields are compared by identity and not by the kind's
    // name.
    for (auto sound : {&GameplayHandlerScript::PigDieSound, &GameplayHandlerScript::FoxDieSound,
                       &GameplayHandlerScript::DeerDieSound, &GameplayHandlerScript::BearDieSound})
      EXPECT_EQ((controller->*sound)->playCount(), sound == c.deathSound ? 1 : 0);
    // An empty store for the next kind, or its general statistics would read 2 instead of 1.
    engine.setProfile(std::make_unique<vel::MemoryProfileStore>());
  }
}

// The order must match the goals array in the test, which is indexed by these values. Raised is a
// point one unit above the animal itself.
enum class Goal { OwnPosition, Raised, Route, Player };

struct RangeCase {
  const char* what;
  AnimalType kind;
  int level;
  float distance;  // from the player, along z
  bool moving, fighting, islook;
  Goal goal;
  // Whether the step must log this exact text. The next field does the same for the fight text,
  // which a rabbit also logs although it goes on wandering.
  bool wanderLine;  // "fight Fight "
  bool fightLine;   // "tota Pyar"
  const char* attacker;
};

// Every limit excludes its own value. Below 15 an animal is aware and wanders along its route, and
// below 3 it fights, or below 1.5 in level 7. A bear does not wander: it stands guard from 6 up to
// 15, charges below 6 and fights below 3.
TEST_F(EnemyScriptTest, RangesDecideWhatAnAnimalDoes) {
  const RangeCase cases[] = {
      {"15 is outside awareness", AnimalType::Fox, 1, 15, false, false, false, Goal::OwnPosition,
       false, false, ""},
      {"inside awareness wanders", AnimalType::Fox, 1, 14.9f, true, false, false, Goal::Route, true,
       false, ""},
      {"3 is outside fight range", AnimalType::Fox, 1, 3, true, false, false, Goal::Route, true,
       false, ""},
      {"inside 3 fights", AnimalType::Fox, 1, 2.9f, false, true, true, Goal::OwnPosition, false,
       true, ""},
      {"level 7: 2.9 is outside", AnimalType::Fox, 7, 2.9f, true, false, false, Goal::Route, true,
       false, ""},
      {"level 7: 1.5 is outside", AnimalType::Fox, 7, 1.5f, true, false, false, Goal::Route, true,
       false, ""},
      {"level 7: inside 1.5 fights", AnimalType::Fox, 7, 1.4f, false, true, true, Goal::OwnPosition,
       false, true, ""},
      {"a rabbit never fights", AnimalType::Rabbit, 1, 2.9f, true, false, false, Goal::Route, false,
       true, ""},
      {"a deer names itself", AnimalType::Deer, 1, 2.9f, false, true, true, Goal::OwnPosition,
       false, true, "Deer"},
      {"bear idle at 15", AnimalType::Bear, 1, 15, false, false, false, Goal::OwnPosition, false,
       false, ""},
      {"6 is outside the charge", AnimalType::Bear, 1, 6, false, false, false, Goal::Raised, false,
       false, ""},
      {"a bear charges inside 6", AnimalType::Bear, 1, 5.9f, true, false, false, Goal::Player,
       false, false, ""},
      {"a bear fights inside 3", AnimalType::Bear, 1, 2.9f, false, true, true, Goal::OwnPosition,
       false, true, "Bear"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameplayHandlerScript::Move.clear();
    // With the animal at the origin, the player's z is the distance under test.
    build({.kind = c.kind, .level = c.level, .animalAt = {0, 0, 0}});
    // Taken before the step, so the expected goals do not depend on anything the step does to the
    // animal.
    const Vec3 here = animal->position();
    const Vec3 playerAt{0, 0, c.distance};
    stepWithPlayerAt(playerAt);

    EXPECT_EQ(flag("Moving"), c.moving);
    EXPECT_EQ(flag("Fighting"), c.fighting);
    EXPECT_EQ(script->islook, c.islook);
    ASSERT_TRUE(agent->hasDestination);
    const Vec3 goals[] = {here, here + Vec3{0, 1, 0}, points->child(0)->position(), playerAt};
    EXPECT_EQ(agent->destination, goals[static_cast<int>(c.goal)]);
    // Compares two booleans: the line appears exactly once when the case expects it, and not
    // exactly once otherwise.
    EXPECT_EQ(logged("fight Fight ") == 1, c.wanderLine);
    EXPECT_EQ(logged("tota Pyar") == 1, c.fightLine);
    EXPECT_EQ(controller->AttackingAnimal, c.attacker);
    EXPECT_TRUE(loggedContaining("Distance :" + vel::general(c.distance)));
  }
}

TEST_F(EnemyScriptTest, FacesWhatItHeadsForAndABearKeepsFacingThePlayerUntilOutOfRange) {
  // The point has the same z as the animal, so facing it means looking straight along +x.
  build({.kind = AnimalType::Fox, .route = {{40, 0, 20}}});
  stepWithPlayerAt({0, 0, 10});  // wandering toward the route point at +x
  EXPECT_NEAR(animal->forward().x, 1, 1e-4);

  GameplayHandlerScript::Move.clear();
  build({.kind = AnimalType::Bear});
  // The bear stands at z = 20, so the four steps have distances of 2, 4, 10 and 15. Looking starts
  // in the fight, lasts through the charge and the guard, and ends at 15, where the bear is no
  // longer aware of the player.
  stepWithPlayerAt({0, 0, 18});  // fight range
  stepWithPlayerAt({4, 0, 20});  // charge range: still looking at the player
  EXPECT_TRUE(script->islook);
  stepWithPlayerAt({0, 0, 10});  // standing guard, still looking
  EXPECT_TRUE(script->islook);
  EXPECT_NEAR(animal->forward().z, -1, 1e-4);
  stepWithPlayerAt({0, 0, 5});
  EXPECT_FALSE(script->islook);
}

TEST_F(EnemyScriptTest, ASingleRoutePointIsChosenAgainOnArrival) {
  // The point is one unit from the animal, within the 3 checked below, so every step counts as an
  // arrival. With a single point the new choice must be index 0 again.
  build({.kind = AnimalType::Fox, .route = {{1, 0, 20}}});
  for (int i = 0; i < 5; ++i) {
    stepWithPlayerAt({0, 0, 10});
    EXPECT_EQ(script->currentPoint, 0);
    EXPECT_TRUE(flag("Moving"));
    EXPECT_EQ(agent->destination, (Vec3{1, 0, 20}));
    EXPECT_LT(script->DisPoint, 3);
  }
}

// The animal keeps its route point's position between frames: moving the point, or the
// container above it, must still send the animal to where the point now stands.
TEST_F(EnemyScriptTest, AMovedRoutePointIsFollowed) {
  build({.kind = AnimalType::Fox, .route = {{40, 0, 20}}});
  // Puts the player 10 units from wherever the animal stands now: inside 15 and outside 3, so each
  // step takes the wandering branch.
  const auto stepNearby = [&] { stepWithPlayerAt(animal->position() + Vec3{0, 0, -10}); };
  stepNearby();
  EXPECT_EQ(agent->destination, (Vec3{40, 0, 20}));
  points->child(0)->setPosition({30, 0, 25});
  stepNearby();
  EXPECT_EQ(agent->destination, (Vec3{30, 0, 25}));
  // The point is at (30, 0, 25) within its container, so moving the container by 5 along z puts it
  // at (30, 0, 30).
  points->setLocalPosition({0, 0, 5});  // the whole route shifts
  stepNearby();
  EXPECT_EQ(agent->destination, (Vec3{30, 0, 30}));
  // Turns the whole target so that its z axis points along world x. A point at (x, z) goes to (z,
  // -x), and so (30, 30) becomes (30, -30).
  points->parent()->setLocalRotation(vel::Quat::lookRotation({1, 0, 0}, {0, 1, 0}));
  stepNearby();
  EXPECT_NEAR(agent->destination.x, 30, 1e-4);
  EXPECT_NEAR(agent->destination.z, -30, 1e-4);
}

// The animal remembers the flags it set, so that a step setting them again need not read its
// animator: a flag changed by anyone else (here by name, or another animal's) since is set again.
TEST_F(EnemyScriptTest, AFlagChangedElsewhereIsSetAgainByTheNextStep) {
  build({.kind = AnimalType::Fox, .route = {{40, 0, 20}}});
  const auto stepNearby = [&] { stepWithPlayerAt(animal->position() + Vec3{0, 0, -10}); };
  stepNearby();
  ASSERT_TRUE(flag("Moving"));
  ASSERT_FALSE(flag("Fighting"));
  // Both flags are set to the opposite of what wandering needs, so the next step must correct each
  // of them.
  animator->setBool("Moving", false);
  animator->setBool("Fighting", true);
  stepNearby();
  EXPECT_TRUE(flag("Moving"));
  EXPECT_FALSE(flag("Fighting"));

  // A change on some other animator followed by one made through the index: the step has to look
  // at this animator again and not trust what it remembers.
  vel::Animator other;
  other.setBool("Moving", true);  // moves the count, not this animator's flags
  animator->setBoolAt(0, false);  // "Moving", the first flag the animal set
  stepNearby();
  EXPECT_TRUE(flag("Moving"));
}

// The animal keeps the positions of the points it has headed for: one moved while the animal
// heads for another is where it goes when chosen again.
TEST_F(EnemyScriptTest, ARoutePointMovedWhileHeadingElsewhereIsFollowedWhenChosen) {
  build({.kind = AnimalType::Fox, .route = {{40, 0, 20}, {-40, 0, 20}}});
  // Chooses the point by hand. Both points are 40 units from the animal, far from arrival, so the
  // step keeps the given index.
  const auto headFor = [&](int i) {
    script->currentPoint = i;
    stepWithPlayerAt(animal->position() + Vec3{0, 0, -10});
  };
  headFor(0);
  EXPECT_EQ(agent->destination, (Vec3{40, 0, 20}));
  headFor(1);
  EXPECT_EQ(agent->destination, (Vec3{-40, 0, 20}));
  // Moves the point that is not being headed for. The next step must not be disturbed by it, and
  // the one after must use the new position.
  points->child(0)->setPosition({35, 0, 25});
  headFor(1);
  EXPECT_EQ(agent->destination, (Vec3{-40, 0, 20}));
  headFor(0);
  EXPECT_EQ(agent->destination, (Vec3{35, 0, 25}));
}

// The point is kept by its place in the route: a route point replaced through the binding (a
// scenario, a copy) or cleared because it was destroyed is seen at the next step.
TEST_F(EnemyScriptTest, ARoutePointReplacedOrDestroyedIsSeenAtOnce) {
  build({.kind = AnimalType::Fox, .route = {{40, 0, 20}}});
  const auto stepNearby = [&] { stepWithPlayerAt(animal->position() + Vec3{0, 0, -10}); };
  stepNearby();
  EXPECT_EQ(agent->destination, (Vec3{40, 0, 20}));

  vel::GameObject& other = engine.scene()->create("Other", nullptr);
  other.setPosition({-30, 0, 20});
  const vel::FieldInfo* pointsField = EnemyScript::bindings().field("Points");
  ASSERT_NE(pointsField, nullptr);
  // Writes slot 0 of the script's list directly, leaving the old point in the scene, so only the
  // list tells that the target changed.
  ASSERT_TRUE(vel::writeField(*script, *pointsField, 0, vel::Value{&other}));
  stepNearby();
  EXPECT_EQ(agent->destination, (Vec3{-30, 0, 20}));

  vel::scene::destroy(other);
  engine.frame();  // removed at the end of the frame, its references cleared
  ASSERT_EQ(script->points()[0], nullptr);
  // The slot is now null and not gone from the list, so the step must check the point itself. With
  // nowhere to go, the animal stands still.
  stepNearby();
  EXPECT_FALSE(flag("Moving"));
  EXPECT_EQ(agent->destination, animal->position());
}

TEST_F(EnemyScriptTest, SetUpHidesTheRouteAndResetsTheFlags) {
  build({.kind = AnimalType::Fox, .route = {{40, 0, 0}, {0, 0, 40}, {-40, 0, 0}}});
  ASSERT_EQ(script->points().size(), 3u);
  EXPECT_EQ(script->rest().PointsObject, points);
  // The list must follow the order of the container's children. Only the renderers are switched
  // off; the points still supply positions.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(script->points()[i], points->child(i));
    EXPECT_FALSE(points->child(i)->get<vel::MeshRenderer>()->enabled());
  }
  // Checked as a range because the test does not depend on which of the three points is picked
  // first.
  EXPECT_GE(script->currentPoint, 0);
  EXPECT_LT(script->currentPoint, 3);
  EXPECT_FALSE(flag("Moving"));
  EXPECT_FALSE(flag("Dead"));
  EXPECT_TRUE(box->enabled());
  EXPECT_EQ(script->Handler, controller);
  // Outside level 9 the set-up replaces the hunter that build() assigned with the controller's
  // player.
  EXPECT_EQ(script->Player, player);
}

TEST_F(EnemyScriptTest, InLevel9TheAnimalKeepsItsHunter) {
  build({.kind = AnimalType::Ibex, .level = 9});
  EXPECT_EQ(script->Player, hunter);
  // Hiding and showing runs the set-up again, which must not put the player in the hunter's place
  // either.
  animal->setActive(false);
  animal->setActive(true);
  EXPECT_EQ(script->Player, hunter);
}

TEST_F(EnemyScriptTest, ASkillContactKillsAtOnce) {
  build({.kind = AnimalType::Bear});
  // A bear survives one ordinary hit, so dying from this single contact shows that the skill skips
  // the normal damage.
  touch("SkillCollider");
  EXPECT_TRUE(flag("Dead"));
  EXPECT_FLOAT_EQ(bar->fill(), 0);
  EXPECT_EQ(script->pendingCalls("EnemyFalse"), 1);
  EXPECT_EQ(keys::read(keys::BearKilled), 1);
}

TEST_F(EnemyScriptTest, ADeathPaysOnceAndTheAnimalIsRemovedTwoSecondsLater) {
  build({.kind = AnimalType::Fox});
  // Starting amounts other than zero show that the reward is added and does not overwrite: 100 +
  // 50 cash, 3 + 2 diamonds and 90 + 5 stamina.
  keys::write(keys::Cash, 100);
  keys::write(keys::Diamond, 3);
  controller->stamina = 90;
  // Looped so that it is sure to be still playing before the removal; if it is silent afterwards,
  // the script stopped it.
  controller->AngrySound->loop = true;
  controller->AngrySound->play();
  // A fox needs two hits, so the second one is the kill.
  touch("Player");
  touch("Player");

  EXPECT_EQ(keys::read(keys::Cash), 150);
  EXPECT_EQ(keys::read(keys::Diamond), 5);
  EXPECT_FLOAT_EQ(keys::read(keys::Experience), 50);
  EXPECT_FLOAT_EQ(controller->stamina, 95);
  EXPECT_EQ(controller->currentKillCount, 1);
  EXPECT_TRUE(flag("Dead"));
  EXPECT_FALSE(flag("Moving"));
  EXPECT_FALSE(flag("Fighting"));
  EXPECT_EQ(agent->destination, animal->position());
  EXPECT_FALSE(box->enabled());
  EXPECT_FALSE(marker->markerActive);
  EXPECT_EQ(logged("Dead"), 1u);

  // A hit that still arrives (or a direct call) must not pay or count the kill again.
  script->damagecall();
  EXPECT_EQ(keys::read(keys::Cash), 150);
  EXPECT_EQ(keys::read(keys::AnimalsKilled), 1);
  EXPECT_EQ(controller->currentKillCount, 1);
  EXPECT_EQ(script->pendingCalls("EnemyFalse"), 1);

  // 110 frames are about 1.83 s, before the removal is due; ten more make the full 2 s.
  engine.runFrames(110);
  EXPECT_TRUE(animal->activeSelf());
  EXPECT_TRUE(controller->AngrySound->isPlaying());
  engine.runFrames(10);
  EXPECT_FALSE(animal->activeSelf());
  EXPECT_EQ(script->pendingCalls("EnemyFalse"), 0);
  // Hiding the animal ends its subscription, so later steps no longer reach it.
  EXPECT_EQ(GameplayHandlerScript::Move.size(), 0u);
  EXPECT_FALSE(controller->AngrySound->isPlaying());
  EXPECT_EQ(logged("1"), 1u);  // the level number
  EXPECT_EQ(logged("Ghoshat Moota"), 0u);
}

TEST_F(EnemyScriptTest, InLevel11TheKillLeavesAPreyCopyWhereTheAnimalStands) {
  build({.kind = AnimalType::Rabbit, .level = 11});
  touch("Player");
  // The copy must use the place at the time of removal and not the place of death, so the animal
  // is moved in between.
  animal->setPosition({5, 0, 7});  // carried off after death, and left there
  // The agent is given the same goal, so that it does not walk the animal away again.
  agent->setDestination({5, 0, 7});
  // One frame more than the 2 s delay, so that the removal has surely run.
  engine.runFrames(121);

  std::vector<vel::GameObject*> copies;
  // The copy has the same name as the hidden model, so the model is left out by its address, and
  // objects already marked as destroyed are skipped.
  for (const auto& o : engine.scene()->objects())
    if (o->name() == "InsGhost" && o.get() != controller->InsGhost && !o->destroyed())
      copies.push_back(o.get());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0]->activeSelf());
  EXPECT_EQ(copies[0]->tag(), "Ghost");
  EXPECT_NEAR(distance(copies[0]->position(), Vec3{5, 0, 7}), 0, 1e-5);
  EXPECT_FALSE(controller->InsGhost->activeSelf());
  EXPECT_EQ(logged("11"), 1u);
  EXPECT_EQ(logged("Ghoshat Moota"), 1u);
}

TEST_F(EnemyScriptTest, ABiteHurtsOnlyDuringPlay) {
  build({.kind = AnimalType::Crocodile});
  // Set by hand, because the controller's start-up does not run here. A crocodile's attack power
  // is 10, so one bite leaves 90.
  controller->health = 100;
  controller->currenthealth = 100;
  script->Damage();
  EXPECT_FLOAT_EQ(controller->currenthealth, 90);

  controller->isGameStart = false;
  animator->setBool("Attack", true);
  // Outside play the call takes no health but still clears the Attack flag.
  script->Damage();
  EXPECT_FLOAT_EQ(controller->currenthealth, 90);
  EXPECT_FALSE(flag("Attack"));
}

TEST_F(EnemyScriptTest, NothingMovesBeforePlay) {
  build({.kind = AnimalType::Fox});
  controller->isGameStart = false;
  // Only 2 units from the fox, which would be fight range during play, so the missing goal and log
  // line come from isGameStart alone.
  stepWithPlayerAt({0, 0, 18});
  EXPECT_FALSE(agent->hasDestination);
  EXPECT_FALSE(loggedContaining("Distance :"));
}

TEST_F(EnemyScriptTest, TheSubscriptionFollowsActivationAndReactivationRestoresTheAnimal) {
  build({.kind = AnimalType::Fox});
  EXPECT_EQ(GameplayHandlerScript::Move.size(), 1u);
  script->setEnabled(false);
  EXPECT_EQ(GameplayHandlerScript::Move.size(), 0u);
  script->setEnabled(true);
  EXPECT_EQ(GameplayHandlerScript::Move.size(), 1u);

  // Two hits kill the fox, and 121 frames take it past its removal.
  touch("Player");
  touch("Player");
  engine.runFrames(121);
  ASSERT_FALSE(animal->activeSelf());
  EXPECT_EQ(GameplayHandlerScript::Move.size(), 0u);

  animal->setActive(true);
  EXPECT_EQ(GameplayHandlerScript::Move.size(), 1u);
  // Showing the animal again restores its health, bar, box and flags, but not its minimap marker.
  EXPECT_FLOAT_EQ(script->health, 100);
  EXPECT_FLOAT_EQ(bar->fill(), 1);
  EXPECT_TRUE(box->enabled());
  EXPECT_FALSE(flag("Dead"));
  EXPECT_FALSE(marker->markerActive);  // only other level scripts switch it back on
  touch("Player");
  touch("Player");
  // The second life also takes two hits and pays as a kill of its own, so the guard against
  // counting twice must be reset along with the rest.
  EXPECT_EQ(keys::read(keys::FoxKilled), 2);
}

// Missing parts are reported at every showing; parts added while the animal is hidden are
// found when it is shown again.
TEST_F(EnemyScriptTest, PartsAddedWhileHiddenAreFoundWhenShownAgain) {
  build({.kind = AnimalType::Fox, .withParts = false});
  // All missing parts are named in one line, in this order.
  const std::string missing = "missing NavAgent Animator BoxCollider MinimapMarker";
  EXPECT_TRUE(loggedContaining(missing));
  animal->setActive(false);
  // Cleared so that the next check can be met only by a warning from the second showing.
  engine.logRecord().clear();
  animal->setActive(true);
  EXPECT_TRUE(loggedContaining(missing));

  animal->setActive(false);
  addParts();
  // Left on as a probe: only a set-up that found the new animator can switch it off.
  animator->setBool("Moving", true);
  engine.logRecord().clear();
  animal->setActive(true);
  EXPECT_FALSE(loggedContaining("missing"));
  EXPECT_FALSE(flag("Moving"));  // reset on the animator it found
  stepWithPlayerAt({0, 0, 10});  // within awareness: it heads for its route point
  EXPECT_TRUE(flag("Moving"));
  EXPECT_EQ(agent->destination, (Vec3{40, 0, 0}));
}

TEST_F(EnemyScriptTest, DamageofHidesTheDamageText) {
  build({.kind = AnimalType::Fox});
  script->damageof();
  EXPECT_FALSE(damageText->activeSelf());
}

// Bad scene data: one warning naming the animal, and the animal goes on without the part.
TEST_F(EnemyScriptTest, AnAnimalWithoutRoutePointsStandsStill) {
  // The route container is still made, with no children, so the list is empty and the container
  // itself is not missing.
  build({.kind = AnimalType::Deer, .route = {}});
  EXPECT_TRUE(loggedContaining("/Target/Animal: no route points"));
  // Ten units away, where a deer with a route would wander.
  stepWithPlayerAt({0, 0, 10});
  EXPECT_FALSE(flag("Moving"));
  EXPECT_EQ(agent->destination, animal->position());

  // A bear never walks its route, so an empty container is fine for it.
  GameplayHandlerScript::Move.clear();
  engine.logRecord().clear();
  build({.kind = AnimalType::Bear, .route = {}});
  EXPECT_FALSE(loggedContaining("no route points"));
  // The bear is at z = 20, so the distance is 2.5, within fight range.
  stepWithPlayerAt({0, 0, 17.5f});
  EXPECT_TRUE(flag("Fighting"));
}

TEST_F(EnemyScriptTest, AMissingHealthBarIsReportedAndHitsStillCount) {
  // The part that would hold the bar exists, but the canvas below it does not, so the path breaks
  // off there.
  build({.kind = AnimalType::Fox, .withHealthBar = false});
  EXPECT_TRUE(loggedContaining("/Target/Animal: no child"));
  EXPECT_EQ(script->rest().HealthBar, nullptr);
  touch("Player");
  touch("Player");
  EXPECT_TRUE(flag("Dead"));
}

TEST_F(EnemyScriptTest, WithoutAControllerTheAnimalWarnsAndStillDies) {
  build({.kind = AnimalType::Pig, .withController = false});
  EXPECT_TRUE(loggedContaining("/Target/Animal: no level controller"));
  // With no controller to supply a player, the Player set before the start is kept.
  EXPECT_EQ(script->Player, hunter);
  GameplayHandlerScript::Move.raise();
  EXPECT_FALSE(agent->hasDestination);
  // There is nobody to hurt, so the call has to return without using a controller.
  script->Damage();
  touch("Player");
  touch("Player");
  EXPECT_TRUE(flag("Dead"));
  // The statistic goes straight to the profile and therefore counts without a controller too, as
  // does the timed removal.
  EXPECT_EQ(keys::read(keys::PigKilled), 1);
  engine.runFrames(121);
  EXPECT_FALSE(animal->activeSelf());
}

TEST_F(EnemyScriptTest, WithoutAPlayerTheAnimalWarnsOnceAndWaits) {
  build({.kind = AnimalType::Fox});
  // Cleared after the set-up, so it is the movement step that meets the null. Three steps must
  // give one warning and no goal.
  script->Player = nullptr;
  for (int i = 0; i < 3; ++i) GameplayHandlerScript::Move.raise();
  EXPECT_FALSE(agent->hasDestination);
  std::size_t warnings = 0;
  for (const std::string& l : engine.logRecord().lines())
    if (l.find("/Target/Animal: no Player") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1u);
}

// The fields a step does not read live in the script's rest; by name they read and write there.
TEST_F(EnemyScriptTest, FieldsKeptApartAreReadAndWrittenByName) {
  build({.kind = AnimalType::Fox});
  const auto field = [](const char* name) { return EnemyScript::bindings().field(name); };
  // Defense is what a hit takes from the animal's health: 25 leaves 75 of 100 and a bar at 0.75,
  // where the default takes half.
  ASSERT_TRUE(vel::writeField(*script, *field("Defense"), 0, vel::Value{25.0f}));
  EXPECT_FLOAT_EQ(script->rest().Defense, 25);
  touch("Player");
  EXPECT_FLOAT_EQ(script->health, 75);
  EXPECT_FLOAT_EQ(bar->fill(), 0.75f);

  vel::Value v;
  ASSERT_TRUE(vel::readField(*script, *field("damagetext"), 0, v));
  // std::get needs the exact type that the value holds and throws otherwise, so this checks the
  // kind of the field too. The health bar is read as a general Component pointer and not as an
  // Image.
  EXPECT_EQ(std::get<vel::GameObject*>(v), damageText);
  ASSERT_TRUE(vel::readField(*script, *field("HealthBar"), 0, v));
  EXPECT_EQ(std::get<vel::Component*>(v), bar);
  ASSERT_TRUE(vel::readField(*script, *field("PointsObject"), 0, v));
  EXPECT_EQ(std::get<vel::GameObject*>(v), points);
}

TEST_F(EnemyScriptTest, KindsAreBoundByName) {
  const vel::FieldInfo* f = EnemyScript::bindings().field("AnimalTyp");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->kind, vel::ValueKind::Enum);
  // Bear must be both the sixth entry and the number 5, so moving or renumbering a kind fails
  // here. The nine names match the nine kinds in the death test.
  EXPECT_EQ(f->enumNames->at(5), (std::pair<std::string, std::int32_t>{"Bear", 5}));
  EXPECT_EQ(f->enumNames->size(), 9u);
  // These names are looked up as text, EnemyFalse among them, which the tests also use to ask for
  // its pending calls; a renamed operation has to be changed there too.
  for (const char* op :
       {"UpdateMovement", "damagecall", "Damage", "damageof", "HidePoints", "EnemyFalse"})
    EXPECT_NE(EnemyScript::bindings().operation(op), nullptr) << op;
}

}  // namespace

// The physics phase: trigger contacts, falling bodies, agents and the player's animal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collider_geometry.h"
#include "engine/physics/physics_world.h"
#include "engine/registry.h"
#include "platform/components/animal_controller.h"
#include "platform/components/animal_stats.h"
#include "platform/components/box_collider.h"
#include "platform/components/controller_event.h"
#include "platform/components/controller_event_listener.h"
#include "platform/components/nav_agent.h"
#include "platform/components/orbit_camera.h"
#include "platform/components/rigid_body.h"
#include "platform/components/sphere_collider.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace {

using vel::Collider;
using vel::GameObject;
using vel::Vec3;

// Records the trigger contacts its object sees, with the other collider.
class ContactRecorder : public vel::Component {
  VEL_COMPONENT(ContactRecorder)
 public:
  struct Event {
    bool enter;
    const Collider* other;
  };
  std::vector<Event> events;
  void onTriggerEnter(Collider& other) override { events.push_back({true, &other}); }
  void onTriggerExit(Collider& other) override { events.push_back({false, &other}); }
  int count(bool enter) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [enter](const Event& e) { return e.enter == enter; }));
  }
};

const vel::ClassBinding& ContactRecorder::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<ContactRecorder>("ContactRecorder").build();
  return table;
}

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : engine(vel::EngineConfig{}) {
    vel::registerEngineComponents(engine.registry());
    scene = engine.newScene("T");
  }

  GameObject& object(const std::string& name, Vec3 position, GameObject* parent = nullptr) {
    GameObject& o = scene->create(name, parent);
    o.setLocalPosition(position);
    return o;
  }
  vel::BoxCollider& box(GameObject& o, Vec3 size, bool trigger) {
    auto& b = o.add<vel::BoxCollider>();
    b.setSize(size);
    b.setTrigger(trigger);
    return b;
  }
  void start() { engine.startScene(std::move(scene)); }
  void frames(int n) { engine.runFrames(static_cast<std::uint64_t>(n)); }
  float step() const { return static_cast<float>(engine.config().step); }

  vel::Engine engine;
  std::unique_ptr<vel::Scene> scene;
};

TEST_F(PhysicsTest, TriggerEntryAndExitReachBothSidesWithTheOtherCollider) {
  GameObject& zone = object("Zone", {0, 0, 0});
  auto& zoneBox = box(zone, {2, 2, 2}, true);
  auto& zoneLog = zone.add<ContactRecorder>();
  GameObject& walker = object("Walker", {5, 0, 0});
  auto& walkerBox = box(walker, {1, 1, 1}, false);
  auto& walkerLog = walker.add<ContactRecorder>();
  // Two solid volumes overlapping each other never report a contact.
  GameObject& rock = object("Rock", {5, 0, 0});
  box(rock, {1, 1, 1}, false);
  auto& rockLog = rock.add<ContactRecorder>();
  start();

  frames(1);
  EXPECT_TRUE(zoneLog.events.empty());
  EXPECT_TRUE(rockLog.events.empty());

  walker.setPosition({0.5f, 0, 0});
  frames(3);  // one entry, however long the contact lasts
  ASSERT_EQ(zoneLog.events.size(), 1u);
  EXPECT_TRUE(zoneLog.events[0].enter);
  EXPECT_EQ(zoneLog.events[0].other, &walkerBox);
  ASSERT_EQ(walkerLog.events.size(), 1u);
  EXPECT_TRUE(walkerLog.events[0].enter);
  EXPECT_EQ(walkerLog.events[0].other, &zoneBox);
  EXPECT_EQ(engine.physics().contactCount(), 1u);

  // Faces that only touch are no longer a contact.
  walker.setPosition({1.5f, 0, 0});
  frames(1);
  ASSERT_EQ(zoneLog.events.size(), 2u);
  EXPECT_FALSE(zoneLog.events[1].enter);
  EXPECT_EQ(zoneLog.events[1].other, &walkerBox);
  ASSERT_EQ(walkerLog.events.size(), 2u);
  EXPECT_FALSE(walkerLog.events[1].enter);
  EXPECT_EQ(walkerLog.events[1].other, &zoneBox);
  EXPECT_EQ(engine.physics().contactCount(), 0u);
  EXPECT_TRUE(rockLog.events.empty());

  // Moving from one zone straight into another: the exit comes before the entry.
  GameObject& den = engine.scene()->create("Den", nullptr);
  den.setPosition({20, 0, 0});
  auto& denBox = box(den, {2, 2, 2}, true);
  walker.setPosition({0, 0, 0});
  frames(1);
  walker.setPosition({20, 0, 0});
  frames(1);
  ASSERT_EQ(walkerLog.events.size(), 5u);
  EXPECT_FALSE(walkerLog.events[3].enter);
  EXPECT_EQ(walkerLog.events[3].other, &zoneBox);
  EXPECT_TRUE(walkerLog.events[4].enter);
  EXPECT_EQ(walkerLog.events[4].other, &denBox);
}

// Hiding either object (or an ancestor) or disabling either collider ends the contact without
// an exit; undoing it while still overlapping gives a fresh entry.
TEST_F(PhysicsTest, ContactsEndSilentlyAndComeBackAfterReShow) {
  struct Case {
    const char* name;
    std::function<void(GameObject& item, GameObject& holder, Collider& itemBox, bool on)> set;
  };
  const Case cases[] = {
      {"hide the item",
       [](GameObject& item, GameObject&, Collider&, bool on) { item.setActive(on); }},
      {"hide the item's parent",
       [](GameObject&, GameObject& holder, Collider&, bool on) { holder.setActive(on); }},
      {"disable the item's collider",
       [](GameObject&, GameObject&, Collider& c, bool on) { c.setEnabled(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vel::Engine e(vel::EngineConfig{});
    vel::registerEngineComponents(e.registry());
    auto s = e.newScene("T");
    GameObject& player = s->create("Player", nullptr);
    player.add<vel::BoxCollider>().setTrigger(true);
    auto& playerLog = player.add<ContactRecorder>();
    GameObject& holder = s->create("Holder", nullptr);
    GameObject& item = s->create("Item", &holder);
    auto& itemBox = item.add<vel::BoxCollider>();
    auto& itemLog = item.add<ContactRecorder>();
    e.startScene(std::move(s));

    e.frame();
    ASSERT_EQ(playerLog.count(true), 1);
    c.set(item, holder, itemBox, false);
    EXPECT_EQ(e.physics().contactCount(), 0u);
    e.runFrames(2);
    EXPECT_EQ(playerLog.count(false), 0);
    EXPECT_EQ(itemLog.count(false), 0);

    c.set(item, holder, itemBox, true);
    e.frame();
    EXPECT_EQ(playerLog.count(true), 2);
    EXPECT_EQ(itemLog.count(true), 2);
    EXPECT_EQ(playerLog.count(false), 0);
  }
}

// A hook that hides the other object (a pick-up) ends that contact at once: the hidden side
// gets nothing and no exit follows.
// A hook that hides the other object (a pick-up) or disables its collider ends that contact at
// once: the other side is not told of it and no exit follows.
TEST_F(PhysicsTest, HookThatEndsTheContactStopsItsDelivery) {
  struct Picker : ContactRecorder {
    bool hide = true;
    void onTriggerEnter(Collider& other) override {
      ContactRecorder::onTriggerEnter(other);
      if (hide)
        other.object().setActive(false);
      else
        other.setEnabled(false);
    }
  };
  for (bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "hide the other object" : "disable the other collider");
    vel::Engine e(vel::EngineConfig{});
    auto s = e.newScene("T");
    GameObject& player = s->create("Player", nullptr);
    player.add<vel::BoxCollider>().setTrigger(true);
    auto& picker = static_cast<Picker&>(player.add(std::make_unique<Picker>()));
    picker.hide = hide;
    GameObject& coin = s->create("Coin", nullptr);
    coin.add<vel::BoxCollider>();
    auto& coinLog = coin.add<ContactRecorder>();
    e.startScene(std::move(s));
    e.runFrames(3);
    EXPECT_EQ(picker.count(true), 1);
    EXPECT_TRUE(coinLog.events.empty());
    EXPECT_EQ(picker.count(false), 0);
    EXPECT_EQ(e.physics().contactCount(), 0u);
  }
}

// An upright box's bounds skip the general rotation; they must be the general ones exactly,
// centre offset and scale included.
TEST_F(PhysicsTest, UprightBoxBoundsAreTheGeneralOnes) {
  const float yaws[] = {0, 37, 90, 180, 251};
  const Vec3 centres[] = {{0, 0, 0}, {0, 0.75f, 0}, {0.3f, -0.5f, 1.25f}};
  GameObject& parent = object("Parent", {2, 0, -3});
  parent.setLocalScale({1.5f, 2, 0.5f});
  GameObject& o = object("Box", {4, 1, 7}, &parent);
  auto& b = box(o, {1.2f, 1.5f, 2.2f}, true);
  for (const float yaw : yaws)
    for (const Vec3& centre : centres) {
      SCOPED_TRACE("yaw " + std::to_string(yaw));
      o.setLocalRotation(vel::Quat::fromEuler({0, yaw, 0}));
      b.setCenter(centre);
      ASSERT_EQ(o.rotation().x, 0);
      ASSERT_EQ(o.rotation().z, 0);
      const vel::OrientedBox g = vel::physics_detail::orientedBox(b);
      Vec3 extent;
      const float half[3] = {g.half.x, g.half.y, g.half.z};
      for (int i = 0; i < 3; ++i) {
        extent.x += std::fabs(g.axes[i].x) * half[i];
        extent.y += std::fabs(g.axes[i].y) * half[i];
        extent.z += std::fabs(g.axes[i].z) * half[i];
      }
      Vec3 min, max;
      b.worldBounds(min, max);
      EXPECT_EQ(min, g.center - extent);
      EXPECT_EQ(max, g.center + extent);
    }
}

TEST_F(PhysicsTest, SphereOverlapIsExactAgainstSpheresAndBoxes) {
  struct Case {
    const char* name;
    Vec3 spherePos;
    Vec3 boxEuler;
    bool other_is_sphere;
    bool overlap;
  };
  // A unit box at the origin (or a sphere of radius 0.5 there) and a sphere of radius 0.5.
  const Case cases[] = {
      {"face contact", {0.9f, 0, 0}, {0, 0, 0}, false, true},
      {"beyond the corner, inside the bounds", {0.9f, 0.9f, 0}, {0, 0, 0}, false, false},
      {"near the corner", {0.7f, 0.7f, 0}, {0, 0, 0}, false, true},
      {"rotated box reaches it", {1.1f, 0, 0}, {0, 45, 0}, false, true},
      {"spheres apart, bounds overlap", {0.75f, 0.75f, 0}, {0, 0, 0}, true, false},
      {"spheres overlap", {0.6f, 0.6f, 0}, {0, 0, 0}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vel::Engine e(vel::EngineConfig{});
    auto s = e.newScene("T");
    GameObject& a = s->create("A", nullptr);
    a.setLocalRotation(vel::Quat::fromEuler(c.boxEuler));
    Collider* other = c.other_is_sphere ? static_cast<Collider*>(&a.add<vel::SphereCollider>())
                                        : &a.add<vel::BoxCollider>();
    GameObject& b = s->create("B", nullptr);
    b.setLocalPosition(c.spherePos);
    auto& sphere = b.add<vel::SphereCollider>();
    sphere.setTrigger(true);
    e.startScene(std::move(s));
    EXPECT_EQ(sphere.overlaps(*other), c.overlap);
    e.frame();
    EXPECT_EQ(e.physics().contactCount(), c.overlap ? 1u : 0u);
  }
}

TEST_F(PhysicsTest, BodiesFallOntoTheGroundOrASolidColliderBelow) {
  struct Case {
    const char* name;
    bool platform;
    float platformY;  // of the platform's centre; it is 2 high
    bool platformIsTrigger;
    float restY;  // of the body's centre; its box is 1 high
  };
  const Case cases[] = {
      {"ground plane", false, 0, false, 0.5f},
      {"solid platform, top at 2", true, 1, false, 2.5f},
      {"trigger volume does not hold it", true, 1, true, 0.5f},
      {"a shelf above it does not lift it", true, 12, false, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vel::Engine e(vel::EngineConfig{});
    auto s = e.newScene("T");
    if (c.platform) {
      GameObject& p = s->create("Platform", nullptr);
      p.setLocalPosition({0, c.platformY, 0});
      auto& pb = p.add<vel::BoxCollider>();
      pb.setSize({4, 2, 4});
      pb.setTrigger(c.platformIsTrigger);
    }
    GameObject& crate = s->create("Crate", nullptr);
    crate.setLocalPosition({0.5f, 10, 0});
    crate.add<vel::BoxCollider>();
    auto& body = crate.add<vel::RigidBody>();
    GameObject& pinned = s->create("Pinned", nullptr);
    pinned.setLocalPosition({9, 10, 9});
    pinned.add<vel::RigidBody>().isKinematic = true;
    e.startScene(std::move(s));

    e.runFrames(30);  // half a second of free fall: about g t^2 / 2 = 1.23 down
    EXPECT_NEAR(crate.position().y, 10 - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_LT(body.velocity.y, -4.5f);
    e.runFrames(150);
    EXPECT_NEAR(crate.position().y, c.restY, 1e-3f);
    EXPECT_FLOAT_EQ(body.velocity.y, 0);
    EXPECT_FLOAT_EQ(crate.position().x, 0.5f);
    e.runFrames(60);  // stays put
    EXPECT_NEAR(crate.position().y, c.restY, 1e-3f);
    EXPECT_FLOAT_EQ(pinned.position().y, 10);
  }
}

TEST_F(PhysicsTest, NavAgentWalksToItsDestinationAtItsSpeed) {
  GameObject& deer = object("Deer", {0, 1, 0});
  auto& agent = deer.add<vel::NavAgent>();
  agent.speed = 2;
  agent.angularSpeed = 90;
  GameObject& wolf = object("Wolf", {0, 0, 0});
  auto& stopping = wolf.add<vel::NavAgent>();
  stopping.speed = 4;
  stopping.stoppingDistance = 1.5f;
  stopping.setDestination({0, 0, -6});
  start();

  frames(10);
  EXPECT_EQ(deer.position(), (Vec3{0, 1, 0}));  // no destination yet

  agent.setDestination({10, 5, 0});  // the height of the destination does not matter
  frames(150);                       // 2.5 s
  EXPECT_NEAR(deer.position().x, 5, 2 * step() * agent.speed);
  EXPECT_FLOAT_EQ(deer.position().y, 1);
  EXPECT_NEAR(deer.position().z, 0, 1e-4f);
  // It turned from +z toward +x at 90 degrees per second, so it faces the destination now.
  EXPECT_NEAR(deer.forward().x, 1, 1e-3f);

  frames(240);  // long past the arrival: exactly there, never beyond
  EXPECT_NEAR(deer.position().x, 10, 1e-4f);
  EXPECT_NEAR(wolf.position().z, -4.5f, 1e-4f);
}

class AnimalControllerTest : public PhysicsTest {
 protected:
  AnimalControllerTest() {
    tiger = &object("Tiger", {0, 0, 0});
    controller = &tiger->add<vel::AnimalController>();
    controller->playerDriven = true;
    controller->speeds = {2, 5, 9};
    controller->speedStep = 1;
    controller->turnSpeed = 90;
    controller->attackTime = 0.25f;
    GameObject& hit = object("Hit", {0, 0, 1}, tiger);
    hit.setTag("Player");
    hitBox = &box(hit, {1, 1, 1}, false);
    controller->hitCollider = &hit;
  }
  void input(const char* axis, float v) { engine.inputState().setAxis(axis, v); }

  GameObject* tiger = nullptr;
  vel::AnimalController* controller = nullptr;
  vel::BoxCollider* hitBox = nullptr;
};

TEST_F(AnimalControllerTest, TurnsInPlaceAndWalksAlongItsFacingWhenSetToTurn) {
  engine.playerSettings().values.turnSteering = true;
  GameObject& other = object("Other", {0, 0, 0});
  other.add<vel::AnimalController>();  // not player-driven: stays put
  start();
  input("Vertical", 1);
  frames(60);
  EXPECT_NEAR(tiger->position().z, 5, 1e-3f);
  EXPECT_NEAR(tiger->position().x, 0, 1e-4f);
  EXPECT_EQ(other.position(), (Vec3{}));

  input("Vertical", 0);
  input("Horizontal", 1);
  frames(60);  // a quarter turn at 90 degrees per second, on the spot
  EXPECT_NEAR(tiger->forward().x, 1, 1e-3f);
  EXPECT_NEAR(tiger->position().z, 5, 1e-3f);

  input("Horizontal", 0);
  input("Vertical", -0.5f);
  frames(60);  // backwards along the new facing at half speed
  EXPECT_NEAR(tiger->position().x, -2.5f, 1e-3f);
}

// The move input is a direction on the screen: turned by the orbit camera's yaw, it is the
// direction in the world the animal turns to and runs along.
TEST_F(AnimalControllerTest, TheMoveInputIsADirectionRelativeToTheView) {
  GameObject& cam = object("Cam", {0, 3, -5});
  auto& view = cam.add<vel::OrbitCamera>();  // no target: it stays as set
  start();
  struct Case {
    float viewYaw, h, v;
    Vec3 world;
  };
  const float d = std::sqrt(0.5f);
  for (const Case& c :
       {Case{0, 0, 1, {0, 0, 1}}, Case{0, 1, 0, {1, 0, 0}}, Case{90, 0, 1, {1, 0, 0}},
        Case{90, 1, 0, {0, 0, -1}}, Case{180, 0, 1, {0, 0, -1}}, Case{-90, -1, 0, {0, 0, -1}},
        Case{45, 0, -1, {-d, 0, -d}}, Case{0, -1, 1, {-d, 0, d}}}) {
    view.horizontalAxis = c.viewYaw;
    input("Horizontal", c.h);
    input("Vertical", c.v);
    frames(60);  // long enough to turn round and run up to speed
    const Vec3 from = tiger->position();
    frames(30);
    const Vec3 way = (tiger->position() - from).normalized();
    EXPECT_NEAR(way.dot(c.world), 1, 1e-3f) << c.viewYaw << " " << c.h << "," << c.v;
    EXPECT_NEAR(tiger->forward().dot(c.world), 1, 1e-3f) << c.viewYaw;
    EXPECT_NEAR(distance(from, tiger->position()), 0.5f * 5 * std::min(1.0f, std::hypot(c.h, c.v)),
                1e-2f);
  }
}

// It turns toward the input at `steerTurnSpeed` at most, and runs while it turns unless the
// input lies behind it: then it turns round first.
TEST_F(AnimalControllerTest, TurnsTowardTheInputAtABoundedRateAndTurnsRoundOnTheSpot) {
  GameObject& cam = object("Cam", {0, 3, -5});
  cam.add<vel::OrbitCamera>();
  start();
  auto heading = [&] {
    const Vec3 f = tiger->forward();
    return std::atan2(f.x, f.z) * 57.29578f;
  };
  const float perFrame = controller->steerTurnSpeed * step();
  input("Horizontal", 1);  // to the right of the view: 90 degrees away
  float last = heading();
  int frame = 0;
  for (; frame < 60 && heading() < 89.99f; ++frame) {
    frames(1);
    EXPECT_LE(heading() - last, perFrame + 1e-3f);
    last = heading();
  }
  EXPECT_NEAR(frame, std::ceil(90 / perFrame), 1);  // a sixth of a second at 540 per second
  EXPECT_GT(tiger->position().x, 0.0f);             // it ran out on an arc, not on the spot

  input("Horizontal", -1);  // straight behind it now: it turns round where it stands
  const Vec3 before = tiger->position();
  frames(9);                                             // 81 of the 180 degrees turned
  EXPECT_LT(distance(before, tiger->position()), 0.4f);  // only what it had slows away
  frames(30);
  EXPECT_NEAR(tiger->forward().x, -1, 1e-3f);
}

// From standing it gets up to speed, and back to standing, in a fraction of a second.
TEST_F(AnimalControllerTest, SpeedsUpAndSlowsDownOverAFractionOfASecond) {
  GameObject& cam = object("Cam", {0, 3, -5});
  cam.add<vel::OrbitCamera>();
  start();
  input("Vertical", 1);
  frames(6);  // 0.1 s
  EXPECT_NEAR(controller->speed(), controller->acceleration * 0.1f, 1e-3f);
  frames(9);  // 0.25 s: up to the step's 5 units a second
  EXPECT_FLOAT_EQ(controller->speed(), 5);
  input("Vertical", 0);
  const Vec3 at = tiger->position();
  frames(10);  // 5 / 30 = 0.17 s to a stand
  EXPECT_FLOAT_EQ(controller->speed(), 0);
  EXPECT_NEAR(tiger->position().z - at.z, 5 * 5 / (2 * controller->deceleration), 0.05f);
}

// Sprint runs at `sprintFactor` times the step's speed while the key is held and the animal
// moves, in both steerings; the controller event only says whether the animal may sprint, so
// the level start's true does not make it run.
TEST_F(AnimalControllerTest, SprintRunsFasterOnlyWhileTheKeyIsHeldAndItMoves) {
  GameObject& button = object("SprintBTN", {0, 0, 0});
  auto& event = button.add<vel::ControllerEvent>();
  event.eventName = "Sprint";
  auto& listener = tiger->add<vel::ControllerEventListener>();
  listener.eventName = "Sprint";
  GameObject& cam = object("Cam", {0, 3, -5});
  cam.add<vel::OrbitCamera>();
  start();
  auto distanceIn = [&](int n) {
    const Vec3 from = tiger->position();
    frames(n);
    return distance(from, tiger->position());
  };

  for (const bool turn : {false, true}) {
    SCOPED_TRACE(turn ? "turning in place" : "relative to the view");
    engine.playerSettings().values.turnSteering = turn;
    event.raise(true);  // as the level start does
    input("Vertical", 1);
    frames(30);
    EXPECT_FALSE(controller->sprinting());
    const float run = distanceIn(60);
    EXPECT_NEAR(run, 5, 1e-2f);

    engine.inputState().setKey("Sprint", true);
    frames(30);
    EXPECT_TRUE(controller->sprinting());
    const float sprint = distanceIn(60);
    EXPECT_GE(sprint / run, 1.6f);
    EXPECT_NEAR(sprint, 9, 1e-2f);

    input("Vertical", 0);  // held while standing: no sprint
    frames(30);
    EXPECT_FALSE(controller->sprinting());

    event.raise(false);  // sprinting switched off by the event
    input("Vertical", 1);
    frames(30);
    EXPECT_FALSE(controller->sprinting());
    EXPECT_NEAR(distanceIn(60), 5, 1e-2f);
    engine.inputState().setKey("Sprint", false);
    input("Vertical", 0);
    frames(30);
  }
}

TEST_F(AnimalControllerTest, SpeedStepsClamp) {
  start();
  for (int i = 0; i < 4; ++i) controller->speedUp();
  EXPECT_EQ(controller->speedStep, 2);
  for (int i = 0; i < 4; ++i) controller->speedDown();
  EXPECT_EQ(controller->speedStep, 0);
  controller->speedStep = 7;  // out of range in scene data
  controller->speedDown();
  EXPECT_EQ(controller->speedStep, 1);
}

TEST_F(AnimalControllerTest, AttackSwitchesTheHitColliderOnForEachPress) {
  GameObject& prey = object("Prey", {0, 0, 1.5f});
  box(prey, {1, 1, 1}, true);
  auto& preyLog = prey.add<ContactRecorder>();
  start();
  frames(2);
  EXPECT_FALSE(hitBox->enabled());  // off between attacks
  EXPECT_TRUE(preyLog.events.empty());

  engine.inputState().setKey("Attack", true);
  frames(1);
  EXPECT_TRUE(controller->attacking());
  ASSERT_EQ(preyLog.count(true), 1);
  EXPECT_EQ(preyLog.events[0].other, hitBox);

  frames(30);  // holding the key is one attack; it ends after 0.25 s without an exit
  EXPECT_FALSE(controller->attacking());
  EXPECT_FALSE(hitBox->enabled());
  EXPECT_EQ(preyLog.count(true), 1);
  EXPECT_EQ(preyLog.count(false), 0);

  engine.inputState().setKey("Attack", false);
  frames(1);
  engine.inputState().setKey("Attack", true);
  frames(1);
  EXPECT_EQ(preyLog.count(true), 2);

  controller->attack();  // the operation bound for the on-screen button
  EXPECT_TRUE(hitBox->enabled());
  controller->setEnabled(false);  // switching the controller off ends the attack
  EXPECT_FALSE(hitBox->enabled());
}

TEST_F(PhysicsTest, StatOutOfRangeWarnsAndChangesNothing) {
  GameObject& tiger = object("Tiger", {0, 0, 0});
  auto& stats = tiger.add<vel::AnimalStats>();
  start();
  stats.changeStat(1, -30);
  EXPECT_FLOAT_EQ(stats.values[1], 70);
  for (int bad : {3, -1}) {
    stats.changeStat(bad, 5);
    EXPECT_TRUE(engine.logRecord().contains("AnimalStats on /Tiger: stat " + std::to_string(bad) +
                                            " out of range (3 stats)"));
  }
  EXPECT_EQ(stats.values, (std::vector<float>{0, 70, 100}));
}

// The grid must find exactly the pairs a test of every pair finds: mixed sizes (some far
// larger than a cell), spheres, rotations and negative coordinates.
TEST_F(PhysicsTest, BroadPhaseFindsTheSamePairsAsTestingEveryPair) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-30, 30), size(0.2f, 3), angle(0, 360), unit(0, 1);
  std::vector<Collider*> all;
  std::vector<ContactRecorder*> logs;
  for (int i = 0; i < 600; ++i) {
    GameObject& o = object("C" + std::to_string(i), {pos(rng), pos(rng) * 0.2f, pos(rng)});
    o.setLocalRotation(vel::Quat::fromEuler({0, angle(rng), 0}));
    Collider* c = nullptr;
    if (i % 3 == 0) {
      auto& s = o.add<vel::SphereCollider>();
      s.setRadius(size(rng));
      c = &s;
    } else {
      const float big = i % 50 == 1 ? 25.0f : 1.0f;  // a few spanning many cells
      c = &box(o, {size(rng) * big, size(rng), size(rng)}, false);
    }
    c->setTrigger(unit(rng) < 0.3f);
    all.push_back(c);
    logs.push_back(&o.add<ContactRecorder>());
  }
  start();
  frames(1);

  std::set<std::pair<const Collider*, const Collider*>> grid, brute;
  std::size_t entries = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
    for (const auto& e : logs[i]->events) {
      EXPECT_TRUE(e.enter);
      grid.insert({all[i], e.other});
      ++entries;
    }
  for (Collider* a : all)
    for (Collider* b : all)
      if (a != b && (a->isTrigger() || b->isTrigger()) && a->overlaps(*b) && b->overlaps(*a))
        brute.insert({a, b});
  EXPECT_GT(brute.size(), 50u);  // the layout is dense enough to mean something
  EXPECT_EQ(grid, brute);
  EXPECT_EQ(entries, brute.size());  // each pair once
  EXPECT_EQ(engine.physics().contactCount(), brute.size() / 2);
}

// Records every contact hook of the scene in one list, in the order they run.
class OrderRecorder : public vel::Component {
  VEL_COMPONENT(OrderRecorder)
 public:
  struct Event {
    const GameObject* to;
    bool enter;
    const Collider* other;
    friend bool operator==(const Event&, const Event&) = default;
  };
  static std::vector<Event>& log() {
    static std::vector<Event> events;
    return events;
  }
  void onTriggerEnter(Collider& other) override { log().push_back({&object(), true, &other}); }
  void onTriggerExit(Collider& other) override { log().push_back({&object(), false, &other}); }
};

const vel::ClassBinding& OrderRecorder::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<OrderRecorder>("OrderRecorder").build();
  return table;
}

// The grid is kept between steps and only what changed is looked at again. Over frames that
// move, turn, resize, hide, re-show, disable, retype, add and destroy colliders (and move
// parents), each step's hooks must be exactly those of a full search by testing every pair:
// exits, then entries, each in collider order, each to the first object and then the second.
TEST_F(PhysicsTest, KeptGridGivesTheContactsOfAFullSearch) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-25, 25), size(0.3f, 3), angle(0, 360), unit(0, 1);
  std::vector<GameObject*> objects, parents;
  auto addCollider = [&](vel::Scene& s, GameObject* parent) {
    GameObject& o = s.create("C" + std::to_string(objects.size()), parent);
    o.setLocalPosition({pos(rng) * (parent ? 0.1f : 1.0f), pos(rng) * 0.1f, pos(rng)});
    if (unit(rng) < 0.3f) o.setLocalRotation(vel::Quat::fromEuler({0, angle(rng), 0}));
    if (unit(rng) < 0.1f) o.setLocalRotation(vel::Quat::fromEuler({angle(rng), angle(rng), 0}));
    Collider* c = nullptr;
    if (objects.size() % 3 == 0) {
      auto& sphere = o.add<vel::SphereCollider>();
      sphere.setRadius(size(rng) * 0.6f);
      c = &sphere;
    } else {
      auto& b = o.add<vel::BoxCollider>();
      const float big = objects.size() % 40 == 1 ? 30.0f : 1.0f;  // a few spanning many cells
      b.setSize({size(rng) * big, size(rng), size(rng)});
      b.setCenter({0, unit(rng) < 0.5f ? 0.5f : 0.0f, 0});
      c = &b;
    }
    c->setTrigger(unit(rng) < 0.4f);
    o.add<OrderRecorder>();
    objects.push_back(&o);
  };
  for (int i = 0; i < 6; ++i)
    parents.push_back(&object("Herd" + std::to_string(i), {pos(rng), 0, pos(rng)}));
  for (int i = 0; i < 240; ++i) addCollider(*scene, i % 8 == 0 ? parents[i % 6] : nullptr);
  start();
  vel::Scene& s = *engine.scene();

  using Pair = std::pair<const Collider*, const Collider*>;
  auto colliderOf = [](const GameObject& o) { return o.get<vel::Collider>(); };
  auto live = [](const Collider& c) { return c.isActiveAndEnabled() && !c.object().destroyed(); };
  // Collider order: boxes, then spheres, each in creation order.
  auto order = [&] {
    std::vector<const Collider*> all;
    for (const auto* type : {&vel::BoxCollider::bindings(), &vel::SphereCollider::bindings()})
      for (const vel::Component* c : s.componentsOf(*type))
        all.push_back(static_cast<const Collider*>(c));
    return all;
  };
  auto fullSearch = [&](const std::vector<const Collider*>& all) {
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < all.size(); ++i)
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        const Collider& a = *all[i];
        const Collider& b = *all[j];
        if (live(a) && live(b) && &a.object() != &b.object() && (a.isTrigger() || b.isTrigger()) &&
            a.overlaps(b) && b.overlaps(a))
          pairs.push_back({&a, &b});
      }
    return pairs;
  };
  std::vector<Pair> held;  // as of the last step, minus what was ended silently since
  auto endSilently = [&](const std::function<bool(const Collider*)>& gone) {
    std::erase_if(held, [&](const Pair& p) { return gone(p.first) || gone(p.second); });
  };
  auto inSubtree = [](const Collider* c, const GameObject& root) {
    for (const GameObject* o = &c->object(); o != nullptr; o = o->parent())
      if (o == &root) return true;
    return false;
  };

  int exits = 0, enters = 0;
  for (int frame = 0; frame < 80; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    if (frame > 0) {
      for (GameObject* o : objects) {
        const float r = unit(rng);
        if (r < 0.15f)
          o->setLocalPosition(o->localPosition() + Vec3{pos(rng), 0, pos(rng)} * 0.02f);
        else if (r < 0.17f)
          o->setLocalPosition({pos(rng), pos(rng) * 0.1f, pos(rng)});
        else if (r < 0.19f)
          o->setLocalRotation(vel::Quat::fromEuler({0, angle(rng), 0}));
        else if (r < 0.195f)
          o->setLocalRotation(vel::Quat::fromEuler({angle(rng), 0, angle(rng)}));
      }
      for (GameObject* p : parents) p->setLocalPosition(p->localPosition() + Vec3{0.3f, 0, 0});
      auto any = [&]() -> GameObject& {
        return *objects[std::uniform_int_distribution<std::size_t>(0, objects.size() - 1)(rng)];
      };
      for (int k = 0; k < 3; ++k) {  // hide, or show again
        GameObject& o = any();
        if (o.activeSelf()) endSilently([&](const Collider* c) { return inSubtree(c, o); });
        o.setActive(!o.activeSelf());
      }
      {  // hidden and shown again before the next step: a fresh entry if still overlapping
        GameObject& o = any();
        if (o.activeInHierarchy()) {
          endSilently([&](const Collider* c) { return inSubtree(c, o); });
          o.setActive(false);
          o.setActive(true);
        }
      }
      if (frame % 10 == 5) {  // a whole herd hidden, then shown again later
        GameObject& herd = *parents[static_cast<std::size_t>(frame / 10) % parents.size()];
        if (herd.activeSelf()) endSilently([&](const Collider* c) { return inSubtree(c, herd); });
        herd.setActive(!herd.activeSelf());
      }
      for (int k = 0; k < 2; ++k) {  // disable, or enable again
        Collider* c = colliderOf(any());
        if (c->enabled()) endSilently([&](const Collider* x) { return x == c; });
        c->setEnabled(!c->enabled());
      }
      {
        vel::Collider* c = colliderOf(any());
        c->setTrigger(!c->isTrigger());
      }
      if (auto* b = dynamic_cast<vel::BoxCollider*>(colliderOf(any())))
        b->setSize(b->size() * 1.5f);
      if (frame % 4 == 1) addCollider(s, unit(rng) < 0.3f ? parents[0] : nullptr);
      if (frame % 4 == 3) {
        GameObject& o = any();
        endSilently([&](const Collider* c) { return inSubtree(c, o); });
        std::erase(objects, &o);
        vel::scene::destroy(o);
      }
    }

    OrderRecorder::log().clear();
    frames(1);
    const std::vector<const Collider*> all = order();
    auto rank = [&](const Collider* c) {
      return std::find(all.begin(), all.end(), c) - all.begin();
    };
    std::vector<Pair> now = fullSearch(all);
    std::vector<Pair> ended, begun;
    std::vector<Pair> sortedHeld = held, sortedNow = now;
    auto byAddress = [](const Pair& l, const Pair& r) {
      return std::less<const void*>()(l.first, r.first) ||
             (l.first == r.first && std::less<const void*>()(l.second, r.second));
    };
    std::sort(sortedHeld.begin(), sortedHeld.end(), byAddress);
    std::sort(sortedNow.begin(), sortedNow.end(), byAddress);
    std::set_difference(sortedHeld.begin(), sortedHeld.end(), sortedNow.begin(), sortedNow.end(),
                        std::back_inserter(ended), byAddress);
    std::set_difference(sortedNow.begin(), sortedNow.end(), sortedHeld.begin(), sortedHeld.end(),
                        std::back_inserter(begun), byAddress);
    // A held pair whose collider no longer takes part (destroyed at the frame's end) ends
    // without an exit; the rest are exits.
    std::erase_if(ended, [&](const Pair& p) {
      return std::find(all.begin(), all.end(), p.first) == all.end() ||
             std::find(all.begin(), all.end(), p.second) == all.end() || !live(*p.first) ||
             !live(*p.second);
    });
    auto inOrder = [&](std::vector<Pair>& list) {
      for (Pair& p : list)
        if (rank(p.second) < rank(p.first)) std::swap(p.first, p.second);
      std::sort(list.begin(), list.end(), [&](const Pair& l, const Pair& r) {
        return std::pair(rank(l.first), rank(l.second)) < std::pair(rank(r.first), rank(r.second));
      });
    };
    inOrder(ended);
    inOrder(begun);
    std::vector<OrderRecorder::Event> expected;
    for (const auto* list : {&ended, &begun})
      for (const Pair& p : *list) {
        expected.push_back({&p.first->object(), list == &begun, p.second});
        expected.push_back({&p.second->object(), list == &begun, p.first});
      }
    ASSERT_EQ(OrderRecorder::log(), expected);
    EXPECT_EQ(engine.physics().contactCount(), now.size());
    exits += static_cast<int>(ended.size());
    enters += static_cast<int>(begun.size());
    held = now;
  }
  EXPECT_GT(enters, 200);  // the frames mean something
  EXPECT_GT(exits, 50);
}

}  // namespace

namespace {

// A class the physics world knows only through its binding: it moves itself one unit along x
// per step in the agents' group, and carries a point-sized trigger volume of its own kind.
class Drifter : public vel::Collider {
  VEL_COMPONENT(Drifter)
 public:
  int updatesSeenAt = -1;  // the x position its first every-frame hook saw
  void worldBounds(Vec3& min, Vec3& max) const override {
    min = object().position() - Vec3{0.1f, 0.1f, 0.1f};
    max = object().position() + Vec3{0.1f, 0.1f, 0.1f};
  }
  void onUpdate() override {
    if (updatesSeenAt < 0) updatesSeenAt = static_cast<int>(object().position().x);
  }
};

const vel::ClassBinding& Drifter::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<Drifter>("Drifter")
                                             .field("isTrigger", &Drifter::isTrigger_)
                                             .moves(vel::MotionGroup::Agents,
                                                    [](vel::Component& c, vel::PhysicsStep&) {
                                                      GameObject& o = c.object();
                                                      o.setPosition(o.position() + Vec3{1, 0, 0});
                                                    })
                                             .collider(2)
                                             .build();
  return table;
}

// Movers and colliders come from the bindings: a class of the test's own moves in the physics
// phase (before the every-frame hooks) and finds contacts like the engine's own colliders.
TEST_F(PhysicsTest, ClassesDeclaredInTheirBindingsMoveAndTouch) {
  GameObject& drifter = object("Drifter", {0, 0, 0});
  auto& volume = drifter.add<Drifter>();
  volume.setTrigger(true);
  GameObject& post = object("Post", {3, 0, 0});
  box(post, {1, 1, 1}, false);
  auto& postLog = post.add<ContactRecorder>();
  start();

  frames(1);
  EXPECT_EQ(drifter.position().x, 1);
  EXPECT_EQ(volume.updatesSeenAt, 1);  // moved before its hook ran
  EXPECT_TRUE(postLog.events.empty());
  frames(2);  // at x = 3: inside the post
  ASSERT_EQ(postLog.events.size(), 1u);
  EXPECT_TRUE(postLog.events[0].enter);
  EXPECT_EQ(postLog.events[0].other, &volume);
  frames(1);  // at x = 4: out again
  ASSERT_EQ(postLog.events.size(), 2u);
  EXPECT_FALSE(postLog.events[1].enter);
}

// The world owns its state alone: it cannot be copied, so no two worlds share it.
static_assert(!std::is_copy_constructible_v<vel::PhysicsWorld>);
static_assert(!std::is_copy_assignable_v<vel::PhysicsWorld>);

}  // namespace

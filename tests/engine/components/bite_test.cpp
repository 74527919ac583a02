// The player's bite: its reach (a sector scaled to the animal), aim assist, one hit per press,
// and what a hit, a miss and a death show (HitReaction).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collider_geometry.h"
#include "engine/registry.h"
#include "platform/components/animal_controller.h"
#include "platform/components/animator.h"
#include "platform/components/audio_source.h"
#include "platform/components/box_collider.h"
#include "platform/components/camera.h"
#include "platform/components/hit_reaction.h"
#include "platform/components/image.h"
#include "platform/components/sphere_collider.h"
#include "platform/object.h"

namespace vel {
namespace {

constexpr float kDegrees = 3.14159265f / 180;

// A cub at level 1's scale (0.5) at the origin facing +z, with the scene's bite: a sector of
// radius 3.5 and arc 90 from its middle (1.75 m, 45 degrees to each side), aim assist 5 x its
// scale and 120 degrees wide at "Prey". Prey are 0.4 m boxes standing on the ground.
class BiteTest : public ::testing::Test {
 protected:
  BiteTest() : scene(engine.newScene("Bite")) {
    registerEngineComponents(engine.registry());
    cub = &scene->create("Cub", nullptr);
    cub->setLocalScale({0.5f, 0.5f, 0.5f});
    controller = &cub->add<AnimalController>();
    controller->playerDriven = true;
    controller->attackTime = 0.3f;
    controller->aimRange = 5;
    controller->aimArc = 120;
    controller->aimTags = {"Prey"};
    bite = &scene->create("Bite", cub);
    bite->setTag("Player");
    bite->setLocalPosition({0, 0.6f, 0});
    reach = &bite->add<SphereCollider>();
    reach->setRadius(3.5f);
    reach->setArc(90);
    reach->setTrigger(true);
    controller->hitCollider = bite;
    miss = &scene->create("Miss", nullptr).add<AudioSource>();
    controller->missSound = miss;
  }

  // Prey `metres` from the cub, `degreesOff` to the right of its facing.
  HitReaction& prey(const std::string& name, float metres, float degreesOff,
                    const std::string& tag = "Prey") {
    GameObject& p = scene->create(name, nullptr);
    p.setTag(tag);
    p.setLocalPosition(
        {metres * std::sin(degreesOff * kDegrees), 0, metres * std::cos(degreesOff * kDegrees)});
    auto& body = p.add<BoxCollider>();
    body.setSize({0.4f, 0.4f, 0.4f});
    body.setCenter({0, 0.2f, 0});
    body.setTrigger(true);
    auto& reaction = p.add<HitReaction>();
    reaction.hitBy = {"Player"};
    return reaction;
  }
  void start() { engine.startScene(std::move(scene)); }
  void frames(int n) { engine.runFrames(static_cast<std::uint64_t>(n)); }
  void press() {
    engine.inputState().setKey("Attack", true);
    frames(1);
    engine.inputState().setKey("Attack", false);
    frames(1);
  }
  // The cub's facing, in degrees to the right of +z.
  float facing() const {
    const Vec3 f = cub->forward();
    return std::atan2(f.x, f.z) / kDegrees;
  }

  Engine engine{EngineConfig{}};
  std::unique_ptr<Scene> scene;
  GameObject* cub = nullptr;
  GameObject* bite = nullptr;
  AnimalController* controller = nullptr;
  SphereCollider* reach = nullptr;
  AudioSource* miss = nullptr;
};

TEST_F(BiteTest, ReachesAnArcInFrontScaledToTheAnimal) {
  controller->aimRange = 0;  // the reach alone, the cub keeps its facing
  struct Case {
    const char* name;
    float metres, degreesOff;
    bool hit;
  };
  const Case cases[] = {
      {"ahead", 1.5f, 0, true},
      {"left", 1.5f, -40, true},
      {"right", 1.2f, 40, true},
      {"sixty off", 1.5f, 60, false},
      {"sixty off left", 1.5f, -60, false},
      {"three metres", 3, 0, false},
      {"just past", 2.1f, 0, false},
      {"beside", 0.8f, 90, false},
      {"behind", 1, 180, false},
  };
  std::vector<HitReaction*> targets;
  for (const Case& c : cases) targets.push_back(&prey(c.name, c.metres, c.degreesOff));
  start();
  press();
  for (std::size_t i = 0; i < targets.size(); ++i)
    EXPECT_EQ(targets[i]->hits(), cases[i].hit ? 1 : 0) << cases[i].name;

  // Grown to full size the same bite reaches twice as far, no wider.
  cub->setLocalScale({1, 1, 1});
  frames(20);
  press();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Case& c = cases[i];
    const bool inArc = std::fabs(c.degreesOff) <= 45 && c.metres < 3.5f;
    EXPECT_EQ(targets[i]->hits(), (c.hit ? 1 : 0) + (inArc ? 1 : 0)) << c.name << " at full size";
  }
}

// A large animal whose middle is outside the arc but whose body reaches into it is bitten.
TEST(BiteReach, MeetsABoxThatCrossesTheArcsEdge) {
  WorldSphere s;
  s.center = {0, 0.3f, 0};
  s.radius = 1.75f;
  s.halfArc = 45;
  const auto boxAt = [](float x, float z, float half) {
    OrientedBox b;
    b.center = {x, 0.5f, z};
    b.axes[0] = {1, 0, 0};
    b.axes[1] = {0, 1, 0};
    b.axes[2] = {0, 0, 1};
    b.half = {half, 0.5f, half};
    return b;
  };
  const float x = 1.5f * std::sin(60 * kDegrees), z = 1.5f * std::cos(60 * kDegrees);
  EXPECT_FALSE(physics_detail::sphereOverlapsBox(s, boxAt(x, z, 0.2f)));
  EXPECT_TRUE(physics_detail::sphereOverlapsBox(s, boxAt(x, z, 0.8f)));
  // Far above the mouth: out of reach even straight ahead.
  OrientedBox high = boxAt(0, 1, 0.2f);
  high.center.y = 3;
  EXPECT_FALSE(physics_detail::sphereOverlapsBox(s, high));
  // The whole sphere still reaches behind.
  s.halfArc = 180;
  EXPECT_TRUE(physics_detail::sphereOverlapsBox(s, boxAt(0, -1, 0.2f)));
}

TEST_F(BiteTest, AimAssistTurnsToTheNearestLiveTargetInItsCone) {
  HitReaction& far = prey("Far", 1.7f, -10);
  HitReaction& chosen = prey("Chosen", 1.5f, 50);
  HitReaction& dead = prey("Dead", 1.0f, 20);
  dead.object().get<BoxCollider>()->setEnabled(false);  // the game's dead animal
  prey("Hidden", 0.9f, -20).object().setActive(false);
  HitReaction& outside = prey("Outside", 1.0f, 75);    // nearer, but outside the 60 degrees
  HitReaction& tree = prey("Tree", 0.7f, 30, "Tree");  // nearer, but nothing to aim at
  start();
  EXPECT_EQ(controller->aimTarget(), &chosen.object());

  press();
  EXPECT_NEAR(facing(), 50, 0.01f);
  EXPECT_EQ(chosen.hits(), 1);
  // From the new facing: 60 degrees off is out of the bite; 25 and 20 are in it (the bite
  // meets whatever it reaches; only its aim is choosy); a dead animal takes no hit.
  EXPECT_EQ(far.hits(), 0);
  EXPECT_EQ(outside.hits(), 1);
  EXPECT_EQ(tree.hits(), 1);
  EXPECT_EQ(dead.hits(), 0);
}

TEST_F(BiteTest, AimAssistLeavesTheFacingAloneWithNoTargetInRange) {
  prey("Distant", 2.6f, 30);  // beyond 5 x 0.5
  prey("Aside", 1.0f, 100);   // outside the cone
  start();
  EXPECT_EQ(controller->aimTarget(), nullptr);
  press();
  EXPECT_NEAR(facing(), 0, 1e-3f);
}

TEST_F(BiteTest, OnePressIsOneHitOnEachAnimalHoweverItMoves) {
  controller->aimRange = 0;
  HitReaction& rabbit = prey("Rabbit", 1.2f, 0);
  start();
  frames(2);
  EXPECT_FALSE(reach->enabled());  // off between bites

  engine.inputState().setKey("Attack", true);
  frames(1);
  EXPECT_EQ(rabbit.hits(), 1);
  EXPECT_TRUE(controller->attacking());
  // It leaves the reach and comes back while the bite still shows: no second hit.
  rabbit.object().setPosition({0, 0, 8});
  frames(2);
  rabbit.object().setPosition({0, 0, 1.2f});
  frames(40);  // the key held: still the one press
  EXPECT_EQ(rabbit.hits(), 1);
  EXPECT_FALSE(controller->attacking());
  EXPECT_FALSE(reach->enabled());

  engine.inputState().setKey("Attack", false);
  frames(1);
  engine.inputState().setKey("Attack", true);
  frames(1);
  EXPECT_EQ(rabbit.hits(), 2);

  // The on-screen control pressed twice before a step is one bite.
  engine.inputState().setKey("Attack", false);
  frames(2);
  controller->attack();
  controller->attack();
  EXPECT_EQ(controller->biteCount(), 3);
  frames(2);
  EXPECT_EQ(rabbit.hits(), 3);
  EXPECT_EQ(miss->playCount(), 0);  // every bite landed

  controller->attack();
  EXPECT_TRUE(reach->enabled());
  controller->setEnabled(false);  // switching the controller off ends a bite
  EXPECT_FALSE(reach->enabled());
}

TEST_F(BiteTest, AHitFlashesKnocksBackAndSoundsAMissWhooshes) {
  controller->aimRange = 0;
  controller->lungeDistance = 0.8f;
  HitReaction& fox = prey("Fox", 1.2f, 0);
  fox.knockBack = 0.35f;
  fox.hitSound = &scene->create("Hit", nullptr).add<AudioSource>();
  GameObject& number = scene->create("DamageText", &fox.object());
  number.setActive(false);
  fox.showOnHit = &number;
  start();
  EXPECT_EQ(fox.tint(), (Vec3{1, 1, 1}));

  engine.inputState().setKey("Attack", true);
  frames(1);
  EXPECT_EQ(fox.hits(), 1);
  EXPECT_EQ(fox.tint(), fox.flashColour);
  EXPECT_EQ(fox.hitSound->playCount(), 1);
  EXPECT_TRUE(number.activeSelf());
  frames(30);  // half a second
  EXPECT_EQ(fox.tint(), (Vec3{1, 1, 1}));
  EXPECT_NEAR(fox.object().position().z, 1.2f + 0.35f, 1e-3f);  // pushed away from the cub
  EXPECT_NEAR(cub->position().z, 0.8f * 0.5f, 1e-3f);           // the lunge, at its scale
  EXPECT_EQ(miss->playCount(), 0);
  frames(30);
  EXPECT_FALSE(number.activeSelf());

  engine.inputState().setKey("Attack", false);
  cub->setRotation(Quat::axisAngle({0, 1, 0}, 180));  // biting the air
  frames(1);
  press();
  EXPECT_EQ(fox.hits(), 1);
  EXPECT_EQ(miss->playCount(), 1);
}

TEST_F(BiteTest, ADeathHidesTheHealthBarAndFliesTheBurstUntilItArrives) {
  HitReaction& deer = prey("Deer", 3, 0);
  auto& animator = deer.object().add<Animator>();
  deer.deadFlag = "Dead";
  GameObject& bar = scene->create("HealthBar", &deer.object());
  GameObject& ring = scene->create("Highlight", &deer.object());
  ring.setActive(false);  // not marked by the level
  deer.hideOnDeath = {&bar, &ring};
  GameObject& burst = scene->create("KillBurst", nullptr);
  burst.setActive(false);
  auto& coin = scene->create("Coin0", &burst).add<Image>();
  deer.burst = &burst;
  deer.burstTo = {1590, 1030, 0};
  GameObject& eye = scene->create("Camera", nullptr);
  eye.setLocalPosition({0, 1, -3});
  eye.add<Camera>();
  start();
  frames(1);
  EXPECT_FALSE(deer.dead());

  animator.setBool("Dead", true);
  frames(1);
  EXPECT_TRUE(deer.dead());
  EXPECT_FALSE(bar.activeSelf());
  EXPECT_TRUE(burst.activeSelf());
  // It starts where the deer is on the screen: straight ahead of the camera, the middle.
  EXPECT_NEAR(coin.offset.x, 960, 130);
  frames(60);  // past the burst's 0.8 s: it arrived and went
  EXPECT_FALSE(burst.activeSelf());
  EXPECT_NEAR(coin.offset.x, 1590, 1);
  EXPECT_NEAR(coin.offset.y, 1030, 1);

  // Brought back, it is alive with its bar; what was hidden before its death stays hidden.
  animator.setBool("Dead", false);
  deer.object().setActive(false);
  deer.object().setActive(true);
  EXPECT_FALSE(deer.dead());
  EXPECT_TRUE(bar.activeSelf());
  EXPECT_FALSE(ring.activeSelf());
}

}  // namespace
}  // namespace vel

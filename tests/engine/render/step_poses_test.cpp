// Motion between fixed steps: a frame draws an object between its pose at the last step's start
// and its pose now.
#include "engine/render/step_poses.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "platform/object.h"

namespace vel {
namespace {

void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(StepPoses, AFrameBlendsFromTheStepsStartAndDrawsNewOrJumpingObjectsWhereTheyAre) {
  Engine engine{EngineConfig{}};
  auto scene = engine.newScene("Test");
  GameObject& walker = scene->create("walker", nullptr);
  GameObject& jumper = scene->create("jumper", nullptr);
  GameObject& child = scene->create("child", &walker);
  child.setLocalPosition({0, 1, 0});

  render::StepPoses poses;
  poses.begin(1);
  for (GameObject* o : {&walker, &jumper, &child}) poses.record(*o);
  poses.finish();
  // The step moves them.
  walker.setPosition({2, 0, 0});
  walker.setRotation(Quat::fromEuler({0, 90, 0}));
  walker.setLocalScale({3, 1, 1});
  jumper.setPosition({50, 0, 0});
  GameObject& newcomer = scene->create("newcomer", nullptr);
  newcomer.setPosition({5, 0, 5});

  const auto half = poses.drawn(walker, 0.5f);
  expectNear(half.position, {1, 0, 0});
  expectNear(half.rotation.forward(), Quat::fromEuler({0, 45, 0}).forward());
  expectNear(half.scale, {2, 1, 1});
  expectNear(poses.drawn(walker, 0).position, {0, 0, 0});
  expectNear(poses.drawn(walker, 1).position, {2, 0, 0});
  expectNear(poses.drawn(walker, 1).rotation.forward(), walker.forward());
  expectNear(poses.drawn(child, 0.5f).position, {1, 1, 0});
  expectNear(poses.drawn(jumper, 0.5f).position, {50, 0, 0});   // a jump
  expectNear(poses.drawn(newcomer, 0.5f).position, {5, 0, 5});  // not recorded

  // The next step records only the walker: the others are forgotten.
  poses.begin(2);
  poses.record(walker);
  poses.finish();
  EXPECT_EQ(poses.size(), 1u);
  expectNear(poses.drawn(child, 0.25f).position, child.position());
  walker.setPosition({4, 0, 0});
  expectNear(poses.drawn(walker, 0.25f).position, {2.5f, 0, 0});
}

}  // namespace
}  // namespace vel

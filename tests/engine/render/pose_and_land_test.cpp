// What the renderer decides without a display: the clip an animator chooses and the land under
// the physics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/render/pose.h"
#include "engine/render/world.h"
#include "platform/components/animator.h"
#include "platform/components/mesh_renderer.h"
#include "platform/object.h"

namespace vel {
namespace {

// The animator state (the engine's rule) picks the clip; a still "Idle" animal that moves walks.
TEST(AnimationClips, TheAnimatorsStateChoosesTheClip) {
  using render::ClipKind;
  struct Case {
    std::vector<std::string> flags;
    float speed;
    ClipKind expect;
  };
  const Case cases[] = {
      {{}, 0, ClipKind::Idle},
      {{}, 2, ClipKind::Walk},
      {{}, 9, ClipKind::Run},
      {{"Moving"}, 0, ClipKind::Run},
      {{"Moving", "Walk"}, 0, ClipKind::Run},
      {{"Walk"}, 0, ClipKind::Walk},
      {{"Sniff"}, 0, ClipKind::Sniff},
      {{"Rest"}, 3, ClipKind::Rest},
      {{"Rest", "Moving"}, 3, ClipKind::Run},
      {{"Fighting", "Moving"}, 3, ClipKind::Attack},
      {{"Attack"}, 0, ClipKind::Attack},
      {{"Dead", "Fighting"}, 0, ClipKind::Die},
      {{"Death"}, 0, ClipKind::Die},
  };
  for (const Case& c : cases) {
    Animator a;
    for (const auto& f : c.flags) a.setBool(f, true);
    EXPECT_EQ(render::chooseClip(&a, c.speed), c.expect)
        << c.flags.size() << " flags, speed " << c.speed;
  }
  EXPECT_EQ(render::chooseClip(nullptr, 0), ClipKind::Idle);
}

TEST(Land, FlatWherePlayHappensHillsBeyondAndTheScatterIsSeeded) {
  for (float x : {-500.0f, -180.0f, 0.0f, 360.0f, 500.0f})
    for (float z : {-300.0f, -210.0f, 0.0f, 150.0f, 300.0f})
      EXPECT_EQ(render::groundHeight(x, z), 0.0f);
  EXPECT_GT(render::groundHeight(900, 0), 5.0f);
  EXPECT_GT(render::groundHeight(0, -800), 5.0f);
  EXPECT_LT(render::groundHeight(0, 380), render::kWaterLevel);  // the lake's bed

  const auto a = render::scatter(7), b = render::scatter(7), c = render::scatter(8);
  ASSERT_GT(a.size(), 1000u);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
  EXPECT_FALSE(a.size() == c.size() && a[0].position == c[0].position);
  // Nothing grows at a level's centre or on a start pose.
  for (const auto& s : a)
    for (int i = -2; i <= 2; ++i)
      for (int j = -1; j <= 1; ++j) {
        const Vec3 centre{i * 180.0f, 0, j * 180.0f};
        EXPECT_GT(distance(Vec3{s.position.x, 0, s.position.z}, centre), 20.0f);
      }
}

// The scene's scroller moves the water: the first shown water surface's offset drives them all.
TEST(Land, TheWaterScrollsByTheShownWaterSurfacesOffset) {
  Engine engine{EngineConfig{}};
  registerEngineComponents(engine.registry());
  auto building = engine.newScene("Water");
  auto& rock = building->create("Rock", nullptr).add<MeshRenderer>();
  auto& hidden = building->create("Pond", nullptr).add<MeshRenderer>();
  auto& shown = building->create("Shallows", nullptr).add<MeshRenderer>();
  rock.setTextureOffset("_MainTex", {5, 5});
  hidden.material = shown.material = "water";
  hidden.setTextureOffset("_MainTex", {1, 1});
  hidden.object().setActive(false);
  engine.startScene(std::move(building));
  const Scene& scene = *engine.scene();
  EXPECT_EQ(render::waterOffset(scene), (Vec2{0, 0}));
  shown.setTextureOffset("_MainTex", {-0.25f, 0.5f});
  EXPECT_EQ(render::waterOffset(scene), (Vec2{-0.25f, 0.5f}));
  shown.setEnabled(false);
  EXPECT_EQ(render::waterOffset(scene), (Vec2{0, 0}));
}

}  // namespace
}  // namespace vel

// What the renderer decides without a display: the clip an animator chooses and the land under
// the physics.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/components/animation_state.h"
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
  // Read together, the rows give the precedence. With no flag the speed decides: 0 idles, 2 walks,
  // 9 runs. A flag outranks the speed, so "Rest" at speed 3 still rests; "Moving" outranks "Rest"
  // and "Walk", "Fighting" outranks "Moving", and "Dead" outranks "Fighting".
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
  // A null animator is a valid argument and gives Idle at speed 0.
  EXPECT_EQ(render::chooseClip(nullptr, 0), ClipKind::Idle);
}

// The skeleton and clips of a shipped model file, read without a display (the loader uploads
// to the GPU): enough for the pose of its root.
struct Skeleton {
  // Index of the node named "Root"; it stays -1 if there is none, which leaves ok false.
  int root = -1;
  bool ok = false;
};
// Splits the GLB by fixed offsets: the JSON's length is at byte 12, its text starts at 20, and the
// binary data follows after another 8-byte chunk header. With 1000 bytes of JSON the binary data
// starts at 1028. Node scales are not read, so rest poses keep NodePose's default there.
Skeleton readSkeleton(const std::filesystem::path& file, render::Model& m) {
  Skeleton k;
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 20) return k;
  auto u32 = [&](std::size_t at) {
    // Copied rather than cast, since the bytes need not be aligned for an integer. The value is
    // taken in the machine's byte order, which has to be little-endian like the file's.
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  const std::uint32_t jsonLength = u32(12);
  const auto j = nlohmann::json::parse(bytes.begin() + 20, bytes.begin() + 20 + jsonLength);
  const std::size_t bin = 20 + jsonLength + 8;
  // Copies the accessor in one run, so it must hold packed 32-bit floats. A rotation track of 10
  // keys is 10 * 4 floats, 160 bytes.
  auto floats = [&](int accessor) {
    const auto& a = j["accessors"][accessor];
    const auto& v = j["bufferViews"][a["bufferView"].get<int>()];
    const std::size_t width = a["type"] == "SCALAR" ? 1 : a["type"] == "VEC3" ? 3 : 4;
    std::vector<float> out(a["count"].get<std::size_t>() * width);
    std::memcpy(out.data(),
                bytes.data() + bin + v.value("byteOffset", 0) + a.value("byteOffset", 0),
                out.size() * sizeof(float));
    return out;
  };
  const auto& nodes = j["nodes"];
  m.parent.assign(nodes.size(), -1);
  m.rest.assign(nodes.size(), render::NodePose{});
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // The file lists the children of each node while the model keeps each node's parent, so the
    // lists are inverted here. A node that no list names keeps -1.
    for (int c : nodes[i].value("children", std::vector<int>{}))
      m.parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
    const auto t = nodes[i].value("translation", std::vector<float>{0, 0, 0});
    const auto r = nodes[i].value("rotation", std::vector<float>{0, 0, 0, 1});
    m.rest[i].t = {t[0], t[1], t[2]};
    // The file stores x, y, z, w; Quat is given w first.
    m.rest[i].r = Quat{r[3], r[0], r[1], r[2]};
    if (nodes[i].value("name", "") == "Root") k.root = static_cast<int>(i);
  }
  m.joints = j["skins"][0]["joints"].get<std::vector<int>>();
  // Only the count is taken from the file. Default matrices are enough, as the test reads the
  // nodes' global matrices and not the joint ones.
  m.inverseBind.assign(m.joints.size(), render::Mat4{});
  for (const auto& a : j["animations"]) {
    render::Clip clip;
    clip.name = a["name"];
    for (const auto& ch : a["channels"]) {
      const auto& sampler = a["samplers"][ch["sampler"].get<int>()];
      render::Clip::Channel c;
      c.node = ch["target"]["node"];
      const std::string path = ch["target"]["path"];
      c.path = path == "translation" ? 0 : path == "rotation" ? 1 : 2;
      c.times = floats(sampler["input"]);
      c.values = floats(sampler["output"]);
      // The channel that ends last sets the clip's length. back() on an empty list would be
      // undefined, hence the check.
      if (!c.times.empty()) clip.duration = std::max(clip.duration, c.times.back());
      clip.channels.push_back(std::move(c));
    }
    m.clips.push_back(std::move(clip));
  }
  k.ok = k.root >= 0;
  return k;
}

// A killed animal's "Dead" state plays its die clip: the body rolls onto its side within the
// 2 s before the game removes it, and lies there (the clip does not loop).
TEST(AnimationClips, AKillsDieClipLaysTheAnimalDownBeforeItsRemoval) {
  for (const char* kind : {"rabbit", "fox", "bear"}) {
    render::Model model;
    const Skeleton k = readSkeleton(
        std::filesystem::path(VELLICOR_ASSETS_DIR) / "models" / (std::string(kind) + ".glb"),
        model);
    ASSERT_TRUE(k.ok) << kind;
    // A root passes too, its parent being -1. In this order a walk by index meets each parent
    // before its children.
    for (std::size_t i = 0; i < model.parent.size(); ++i)
      ASSERT_LT(model.parent[i], static_cast<int>(i)) << kind << ": parents come first";
    const int die = model.clipIndex("die");
    ASSERT_GE(die, 0) << kind;
    EXPECT_LT(model.clips[static_cast<std::size_t>(die)].duration, 2.0f) << kind;

    Animator animator;
    animator.setBool("Fighting", true);
    render::Playback p;
    std::array<render::Mat4, render::kMaxJoints> joints;
    std::array<render::NodePose, 128> pose;
    std::array<render::Mat4, 128> global;
    // How far the root's up axis still points up: 1 standing, 0 on its side.
    auto upright = [&] {
      // The pose is worked out anew from the playback at each call. Element (1, 1) is the y part
      // of the turned y axis, the cosine of its tilt: 0.95 is about 18 degrees, 0.2 about 78.
      render::jointMatrices(model, p, joints, pose, global);
      return global[static_cast<std::size_t>(k.root)](1, 1);
    };
    auto play = [&](float seconds) {
      // The clip is chosen again at each step of 1/60 s, so a flag changed between two calls takes
      // effect from the next step.
      for (float t = 0; t < seconds; t += 1.0f / 60) {
        const auto state = animationState(animator);
        render::advance(model, p, state, render::chooseClip(&animator, 0), 1.0f / 60);
      }
    };
    play(0.5f);
    EXPECT_GT(upright(), 0.95f) << kind << " fighting";

    // "Fighting" stays set, so the die clip has to win over the attack clip.
    animator.setBool("Dead", true);  // the kill
    play(1.0f);
    EXPECT_EQ(p.clip, die) << kind;
    EXPECT_LT(std::fabs(upright()), 0.2f) << kind << " lies on its side";
    play(0.9f);  // just before the removal
    EXPECT_LT(std::fabs(upright()), 0.2f) << kind << " still lies";
  }
}

TEST(Land, FlatWherePlayHappensHillsBeyondAndTheScatterIsSeeded) {
  // The 25 points span 1000 by 600 units, and the height is compared exactly: flat means 0, not
  // nearly 0.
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
  // Seeds 7 and 8 must differ in the count or the first position. The sizes are compared first, so
  // c[0] is read only when c is as long as a, and so not empty.
  EXPECT_FALSE(a.size() == c.size() && a[0].position == c[0].position);
  // Nothing grows at a level's centre or on a start pose.
  for (const auto& s : a)
    for (int i = -2; i <= 2; ++i)
      for (int j = -1; j <= 1; ++j) {
        // Fifteen centres 180 apart: x from -360 to 360, z from -180 to 180. The position's height
        // is left out so that the distance is measured along the ground.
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
  // The two objects to be passed over are created first and have offsets of their own, so a wrong
  // choice shows as (5, 5) or (1, 1).
  rock.setTextureOffset("_MainTex", {5, 5});
  hidden.shading = shown.shading = Shading::Water;
  hidden.setTextureOffset("_MainTex", {1, 1});
  hidden.object().setActive(false);
  engine.startScene(std::move(building));
  const Scene& scene = *engine.scene();
  EXPECT_EQ(render::waterOffset(scene), (Vec2{0, 0}));
  shown.setTextureOffset("_MainTex", {-0.25f, 0.5f});
  EXPECT_EQ(render::waterOffset(scene), (Vec2{-0.25f, 0.5f}));
  // A disabled component counts as not shown, like the inactive object; with none left the offset
  // returns to zero and does not keep the last value.
  shown.setEnabled(false);
  EXPECT_EQ(render::waterOffset(scene), (Vec2{0, 0}));
}

}  // namespace
}  // namespace vel

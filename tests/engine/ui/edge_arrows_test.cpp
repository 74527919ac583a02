// The arrows at the screen's edge that point at targets out of view, worked out from a camera's
// matrix as the window's is (no GL).
#include "engine/ui/edge_arrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/render/mat4.h"
#include "platform/components/minimap_marker.h"
#include "platform/object.h"

namespace {

using vel::EdgeArrow;
using vel::Vec3;
using vel::render::Mat4;

constexpr float kWidth = 1600, kHeight = 900, kInset = 50, kSpacing = 40;
constexpr float kDegrees = 57.2957795f;

// A camera at the origin looking along +z, up +y, 60 degrees high, as wide as the window.
Mat4 camera() {
  return Mat4::perspective(60, kWidth / kHeight, 0.1f, 1000) * Mat4::view({0, 0, 0}, vel::Quat{});
}

TEST(EdgeArrows, OnlyTargetsOutOfViewGetAnArrowOnTheEdgeTowardsThem) {
  const Mat4 view = camera();
  struct Case {
    const char* what;
    Vec3 at;
    bool arrow;
    float x, y, degrees;  // where the arrow sits and the way it points (y down the screen)
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, 10}, false, 0, 0, 0},
      {"ahead, just inside the right edge", {9, 0, 10}, false, 0, 0, 0},
      {"far to the right", {100, 0, 10}, true, kWidth - kInset, kHeight / 2, 0},
      {"far to the left", {-100, 0, 10}, true, kInset, kHeight / 2, 180},
      {"high above", {0, 100, 10}, true, kWidth / 2, kInset, -90},
      {"behind, at the camera's height", {0, 0, -10}, true, kWidth / 2, kHeight - kInset, 90},
      {"behind and below", {0, -2, -10}, true, kWidth / 2, kHeight - kInset, 90},
      {"behind, to the right", {10, 0, -5}, true, kWidth - kInset, kHeight / 2, 0},
      {"behind, to the left", {-10, 0, -5}, true, kInset, kHeight / 2, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto a = vel::edgeArrowFor(view.data(), c.at, kWidth, kHeight, kInset);
    ASSERT_EQ(a.has_value(), c.arrow);
    if (!a) continue;
    EXPECT_NEAR(a->x, c.x, 0.5f);
    EXPECT_NEAR(a->y, c.y, 0.5f);
    EXPECT_NEAR(std::remainder(a->angle * kDegrees - c.degrees, 360.0f), 0, 0.5f);
  }
}

TEST(EdgeArrows, AnArrowTowardsACornerStaysOnTheEdgeAlongItsLine) {
  // Up and to the right, off screen: on the line from the centre, clipped by the nearer edge.
  const auto a = vel::edgeArrowFor(camera().data(), {60, 20, 10}, kWidth, kHeight, kInset);
  ASSERT_TRUE(a.has_value());
  const bool onRight = std::fabs(a->x - (kWidth - kInset)) < 0.5f;
  const bool onTop = std::fabs(a->y - kInset) < 0.5f;
  EXPECT_TRUE(onRight || onTop) << a->x << " " << a->y;
  EXPECT_GE(a->x, kInset - 0.5f);
  EXPECT_LE(a->x, kWidth - kInset + 0.5f);
  EXPECT_GE(a->y, kInset - 0.5f);
  EXPECT_LE(a->y, kHeight - kInset + 0.5f);
  // It points the way it lies from the centre: up and to the right.
  EXPECT_NEAR(std::atan2(a->y - kHeight / 2, a->x - kWidth / 2), a->angle, 1e-3f);
  EXPECT_LT(a->angle, 0);
  EXPECT_GT(a->angle, -90 / kDegrees);
}

TEST(EdgeArrows, OnlyShownTargetMarkersOtherThanTheSteeredAnimalsArePointedAt) {
  vel::Engine engine{vel::EngineConfig{}};
  vel::registerEngineComponents(engine.registry());
  auto scene = engine.newScene("Arrows");
  auto marker = [&](const char* name, Vec3 at, bool arrow) -> vel::MinimapMarker& {
    vel::GameObject& o = scene->create(name, nullptr);
    o.setPosition(at);
    auto& m = o.add<vel::MinimapMarker>();
    m.edgeArrow = arrow;
    m.colour = {0.1f, 0.2f, 0.3f};
    return m;
  };
  marker("Prey", {100, 0, 10}, true);
  marker("Ally", {-100, 0, 10}, false);  // on the map only
  marker("InView", {0, 0, 10}, true);    // on screen: no arrow
  marker("Killed", {-100, 0, 10}, true).setMarkerActive(false);
  marker("Hidden", {0, 100, 10}, true).object().setActive(false);
  vel::MinimapMarker& self = marker("Player", {0, 0, -10}, true);
  engine.startScene(std::move(scene));

  const Mat4 view = camera();
  std::vector<EdgeArrow> arrows;
  vel::collectEdgeArrows(*engine.scene(), view.data(), kWidth, kHeight, kInset, kSpacing,
                         &self.object(), arrows);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_NEAR(arrows[0].x, kWidth - kInset, 0.5f);
  EXPECT_FLOAT_EQ(arrows[0].colour.z, 0.3f);

  // Without a camera's matrix nothing is pointed at.
  vel::collectEdgeArrows(*engine.scene(), nullptr, kWidth, kHeight, kInset, kSpacing, nullptr,
                         arrows);
  EXPECT_TRUE(arrows.empty());
}

TEST(EdgeArrows, ArrowsTowardsNearlyTheSameWayStandApartOnTheirEdge) {
  vel::Engine engine{vel::EngineConfig{}};
  vel::registerEngineComponents(engine.registry());
  auto scene = engine.newScene("Arrows");
  // Three targets far to the right, a little apart in height, and three low down on the right
  // where the edge ends.
  const Vec3 at[] = {{100, 1, 10},   {100, 0, 10},   {100, 2, 10},
                     {100, -50, 10}, {100, -51, 10}, {100, -52, 10}};
  for (const Vec3& p : at) {
    vel::GameObject& o = scene->create("Target", nullptr);
    o.setPosition(p);
    o.add<vel::MinimapMarker>().edgeArrow = true;
  }
  engine.startScene(std::move(scene));
  std::vector<EdgeArrow> arrows;
  vel::collectEdgeArrows(*engine.scene(), camera().data(), kWidth, kHeight, kInset, kSpacing,
                         nullptr, arrows);
  ASSERT_EQ(arrows.size(), 6u);
  std::vector<float> ys;
  for (const EdgeArrow& a : arrows) {
    EXPECT_NEAR(a.x, kWidth - kInset, 0.5f);
    EXPECT_EQ(a.edge, EdgeArrow::Edge::Right);
    EXPECT_GT(a.angle, -0.1f);  // each still points to the right, a little up or down
    ys.push_back(a.y);
  }
  std::sort(ys.begin(), ys.end());
  for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_GE(ys[i] - ys[i - 1], kSpacing - 0.01f);
  EXPECT_GE(ys.front(), kInset - 0.01f);
  // The lowest three were crowded at the edge's end: pushed back up from there.
  EXPECT_NEAR(ys.back(), kHeight - kInset, 0.01f);
}

}  // namespace

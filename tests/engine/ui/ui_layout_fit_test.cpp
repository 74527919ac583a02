// The steps of fitting screens to the UI scale, one by one: edges as lines in the scale, the
// ranges that keep a gap, a widget inside the canvas, two widgets apart, and the nodes grouped
// by screen. UiLayout as a whole is tested in ui_test.cpp and on the shipped scenes.
#include "engine/ui/ui_layout_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vel::fit {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(UiFit, EdgesAreTheRectangleAtEveryScale) {
  const UiRect at0{100, 50, 10, 0}, at1{80, 40, 50, 30};
  const Edges e = edgesOf(at0, at1);
  for (float k : {0.0f, 1.0f, 2.5f}) {
    const UiRect r = atScale(at0, at1, k);
    EXPECT_FLOAT_EQ(e.left.at(k), r.x);
    EXPECT_FLOAT_EQ(e.right.at(k), r.x + r.w);
    EXPECT_FLOAT_EQ(e.top.at(k), r.y);
    EXPECT_FLOAT_EQ(e.bottom.at(k), r.y + r.h);
  }
  EXPECT_FLOAT_EQ(atScale(at0, at1, 2).w, 90);
  const Edges still = fixedEdges({5, 6, 7, 8});
  EXPECT_FLOAT_EQ(still.right.at(100), 12);
  EXPECT_FLOAT_EQ(still.bottom.at(-3), 14);
}

TEST(UiFit, KeepsPositiveGivesTheScalesThatKeepTheGap) {
  struct Case {
    Linear g;
    float base, gap;
    bool ok;
    float lo, hi;
  };
  const Case cases[] = {
      {{10, -2}, 1, 1, true, -kInf, 4.5f},       // shrinks as it grows: a top limit
      {{10, 2}, 1, 1, true, -4.5f, kInf},        // grows with the scale: a bottom limit
      {{10, 0}, 1, 1, true, -kInf, kInf},        // never changes
      {{0.5f, -1}, 0.2f, 1, true, -kInf, 0.2f},  // less than the gap already: keeps what it has
      {{-1, 0}, 1, 1, false, 0, 0},              // negative now: no range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g.value);
    float lo = 0, hi = 0;
    ASSERT_EQ(keepsPositive(c.g, c.base, c.gap, lo, hi), c.ok);
    if (!c.ok) continue;
    EXPECT_FLOAT_EQ(lo, c.lo);
    EXPECT_FLOAT_EQ(hi, c.hi);
  }
}

TEST(UiFit, KeepInsideStopsAtTheNearestEdgeAndIgnoresAnEdgeAlreadyOutside) {
  // 100 x 50 per unit of scale about the middle of a 1000 x 500 canvas: the top and bottom,
  // 10 pixels off, stop it first, at 9.6.
  float lo = 0, hi = kInf;
  keepInside(edgesOf({500, 250, 0, 0}, {450, 225, 100, 50}), 1000, 500, 1, 10, lo, hi);
  EXPECT_FLOAT_EQ(lo, 0);
  EXPECT_FLOAT_EQ(hi, 9.6f);
  // Already past the left edge at 100 %: that edge sets no limit, the others still do.
  lo = 0, hi = kInf;
  keepInside(edgesOf({-20, 250, 0, 0}, {-30, 225, 20, 50}), 1000, 500, 1, 10, lo, hi);
  EXPECT_FLOAT_EQ(hi, 9.6f);
  // A range narrowed before stays narrowed.
  lo = 2, hi = 3;
  keepInside(edgesOf({500, 250, 0, 0}, {450, 225, 100, 50}), 1000, 500, 1, 10, lo, hi);
  EXPECT_FLOAT_EQ(lo, 2);
  EXPECT_FLOAT_EQ(hi, 3);
}

TEST(UiFit, KeepApartNeedsOnlyOneSideToStayApart) {
  // Two widgets on one row growing towards each other: they meet a hair before 1.5.
  const Edges left = edgesOf({100, 0, 0, 0}, {100, 0, 100, 10});
  const Edges right = edgesOf({400, 0, 0, 0}, {300, 0, 100, 10});
  float lo = 0, hi = kInf;
  keepApart(left, right, 1, lo, hi);
  EXPECT_FLOAT_EQ(lo, 0);
  EXPECT_NEAR(hi, 1.5f, 1e-4f);
  EXPECT_LT(hi, 1.5f);
  // The same pair also apart by rows: growing past each other sideways is fine until the rows
  // meet, at 10.
  const Edges lower = edgesOf({400, 100, 0, 0}, {300, 100, 100, 10});
  lo = 0, hi = kInf;
  keepApart(left, lower, 1, lo, hi);
  EXPECT_NEAR(hi, 10, 2e-3f);
  // Overlapping at 100 % already: no side is apart, so the pair sets no limit.
  lo = 0, hi = kInf;
  keepApart(left, left, 1, lo, hi);
  EXPECT_EQ(hi, kInf);
}

TEST(UiFit, NodesAreGroupedByScreenInDrawOrderWithoutAllocatingOnceWarm) {
  std::vector<UiNode> nodes(6);
  const int screens[] = {1, -1, 0, 1, 0, 2};  // -1: over a body, in no screen
  for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].screen = screens[i];
  std::vector<std::int32_t> first, order;
  groupByScreen(nodes, 3, first, order);
  EXPECT_EQ(order, (std::vector<std::int32_t>{2, 4, 0, 3, 5}));
  EXPECT_EQ(first, (std::vector<std::int32_t>{0, 2, 4, 5}));
  const auto* kept = order.data();
  groupByScreen(nodes, 3, first, order);
  EXPECT_EQ(order.data(), kept);
  EXPECT_EQ(order, (std::vector<std::int32_t>{2, 4, 0, 3, 5}));
  groupByScreen({}, 0, first, order);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(first, (std::vector<std::int32_t>{0}));
}

}  // namespace
}  // namespace vel::fit

// The steps of fitting a UI's screens to the player's UI scale (engine/ui/ui_layout.h), as
// plain functions over rectangles: a widget's rectangle is affine in its screen's scale, so
// each edge is a line in the scale and "stays inside" or "stays apart" is a range of scales.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/ui_layout.h"

namespace vel::fit {

// A length that grows linearly with the scale k: value + slope * k.
struct Linear {
  float value, slope;
  float at(float k) const { return value + slope * k; }
};
inline Linear minus(const Linear& a, const Linear& b) {
  return {a.value - b.value, a.slope - b.slope};
}

// The scales around `base` at which `g` stays at least `gap` (or what it has at `base`, if
// less): [lo, hi] with lo <= base <= hi. False when `g` is negative at `base`.
bool keepsPositive(const Linear& g, float base, float gap, float& lo, float& hi);

// The four edges of a rectangle as functions of the scale, from its places at scale 0 and 1.
struct Edges {
  Linear left, right, top, bottom;
};
Edges edgesOf(const UiRect& at0, const UiRect& at1);
// The edges of a rectangle that stays where it is at every scale.
Edges fixedEdges(const UiRect& r);
// The rectangle at scale k from its places at scale 0 and 1.
UiRect atScale(const UiRect& at0, const UiRect& at1, float k);

// Narrows [lo, hi] to the scales at which `e` stays inside a canvas of w x h, `edge` off its
// sides (a side already nearer at `base` keeps what it has; one already outside is ignored).
void keepInside(const Edges& e, float w, float h, float base, float edge, float& lo, float& hi);
// Narrows [lo, hi] to the scales at which `e` and `f`, apart at `base`, stay apart on at least
// one of their four sides.
void keepApart(const Edges& e, const Edges& f, float base, float& lo, float& hi);

// The nodes that hang from the canvas grouped by screen: `order` lists node indices, screen s
// from first[s] to first[s + 1], in draw order within a screen (a stable counting sort, so no
// allocation once warm).
void groupByScreen(const std::vector<UiNode>& nodes, std::size_t screens,
                   std::vector<std::int32_t>& first, std::vector<std::int32_t>& order);

}  // namespace vel::fit

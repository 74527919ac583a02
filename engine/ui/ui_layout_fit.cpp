/*
 * Narrows a range of UI scales until rectangles keep clear of the canvas sides and of one another.
 * The difference of two edges is again a line in the scale, so keepsPositive solves it and
 * keepInside and keepApart combine the answers. Both only tighten the range they are given, so
 * calls can be chained.
 */
#include "engine/ui/ui_layout_fit.h"

#include <algorithm>
#include <limits>

namespace vel::fit {

namespace {
constexpr float kNoLimit = std::numeric_limits<float>::infinity();
// Widgets that lie apart at 100 % keep at least this much (window pixels) between them when
// they grow, so rounding never lets them touch.
constexpr float kGap = 0.01f;
}  // namespace

bool keepsPositive(const Linear& g, float base, float gap, float& lo, float& hi) {
  const float now = g.at(base);
  if (now < 0) return false;
  lo = -kNoLimit, hi = kNoLimit;
  // Asking for no more than `g` has at `base` keeps `base` in the range. Value 10, slope -4, base
  // 1 and gap 0.01 give hi = 9.99 / 4 = 2.4975.
  const float need = std::min(now, gap);
  if (g.slope < 0) hi = std::max(base, (need - g.value) / g.slope);
  if (g.slope > 0) lo = std::min(base, (need - g.value) / g.slope);
  return true;
}

Edges edgesOf(const UiRect& a, const UiRect& b) {
  return {{a.x, b.x - a.x},
          {a.x + a.w, (b.x + b.w) - (a.x + a.w)},
          {a.y, b.y - a.y},
          {a.y + a.h, (b.y + b.h) - (a.y + a.h)}};
}

Edges fixedEdges(const UiRect& r) {
  return {{r.x, 0}, {r.x + r.w, 0}, {r.y, 0}, {r.y + r.h, 0}};
}

UiRect atScale(const UiRect& a, const UiRect& b, float k) {
  return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.w + (b.w - a.w) * k,
          a.h + (b.h - a.h) * k};
}

void keepInside(const Edges& e, float w, float h, float base, float edge, float& lo, float& hi) {
  float l = 0, u = 0;
  for (const Linear& g : {e.left, e.top, minus({w, 0}, e.right), minus({h, 0}, e.bottom)})
    if (keepsPositive(g, base, edge, l, u)) lo = std::max(lo, l), hi = std::min(hi, u);
}

void keepApart(const Edges& e, const Edges& f, float base, float& lo, float& hi) {
  // One separating side is enough, so the ranges are united, starting from an empty one. They all
  // contain `base`, so the union has no holes.
  float pairLo = kNoLimit, pairHi = -kNoLimit, l = 0, u = 0;
  bool any = false;
  for (const Linear& g : {minus(f.left, e.right), minus(e.left, f.right), minus(f.top, e.bottom),
                          minus(e.top, f.bottom)})
    if (keepsPositive(g, base, kGap, l, u))
      any = true, pairLo = std::min(pairLo, l), pairHi = std::max(pairHi, u);
  if (any) lo = std::max(lo, pairLo), hi = std::min(hi, pairHi);
}

void groupByScreen(const std::vector<UiNode>& nodes, std::size_t screens,
                   std::vector<std::int32_t>& first, std::vector<std::int32_t>& order) {
  first.assign(screens + 1, 0);
  for (const UiNode& n : nodes)
    if (n.screen >= 0) ++first[static_cast<std::size_t>(n.screen) + 1];
  for (std::size_t s = 1; s <= screens; ++s) first[s] += first[s - 1];
  order.resize(static_cast<std::size_t>(first.back()));
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].screen >= 0)
      order[static_cast<std::size_t>(first[static_cast<std::size_t>(nodes[i].screen)]++)] =
          static_cast<std::int32_t>(i);
  // Filling moved first[s] on to the start of screen s + 1, so shift back: counts 2, 0, 3 go from
  // 2, 2, 5, 5 to 0, 2, 2, 5.
  for (std::size_t s = screens; s > 0; --s) first[s] = first[s - 1];
  first[0] = 0;
}

}  // namespace vel::fit

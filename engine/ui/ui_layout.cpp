/*
 * Computes a window rectangle for each widget object in two passes that update() runs in order.
 * visit() walks the scene depth first, appends a UiNode per widget and places it at the player's
 * scale; for widgets over a body that is final. fit() then places the other nodes again, with one
 * scale per screen. It works from each rectangle at scale 0 and at scale 1, from which the
 * rectangle at another scale follows, and reuses the previous scales when its inputs are
 * unchanged.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "engine/ui/ui_layout_fit.h"
#include "platform/components/active_switch.h"
#include "platform/components/collider.h"
#include "platform/components/widget.h"
#include "platform/object.h"

namespace vel {

namespace {
// Widgets over the world keep their full size up to this far from the camera (metres).
constexpr float kFullSizeDepth = 15;
constexpr float kNoLimit = std::numeric_limits<float>::infinity();
// A widget that grows keeps this far (reference pixels at 100 %) from the window's edges, or
// what it has at 100 % if less.
constexpr float kEdge = 24;

bool sameRect(const UiRect& a, const UiRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The widget's rectangle in window pixels (y down) inside its parent's rectangle `p`, at
// `scale` window pixels per reference pixel, computed with y up (the data's convention) and
// turned around with the canvas height `canvasH` at the end.
UiRect place(const Widget& w, const UiRect& p, float scale, float canvasH) {
  // The parent's rectangle with y up: its bottom edge in window pixels from the bottom.
  const float px = p.x, pyUp = canvasH - (p.y + p.h);
  // A negative anchorMax component means a single anchor point: the spans below become 0 and the
  // size alone gives the rectangle. Otherwise the widget stretches between both anchors and the
  // size is added to that.
  const bool span = w.anchorMax.x >= 0 && w.anchorMax.y >= 0;
  const float ax0 = w.anchor.x, ay0 = w.anchor.y;
  const float ax1 = span ? w.anchorMax.x : ax0, ay1 = span ? w.anchorMax.y : ay0;
  const float spanW = (ax1 - ax0) * p.w, spanH = (ay1 - ay0) * p.h;
  const float rw = std::max(0.0f, spanW + w.size.x * scale);
  const float rh = std::max(0.0f, spanH + w.size.y * scale);
  // Example: anchor and pivot (1, 1), offset (-20, -10) and size (100, 40) at scale 2 in a 1920 x
  // 1080 canvas put the pivot at (1880, 1060) with y up, and the result is {1680, 20, 200, 80}.
  const float pivotX = px + ax0 * p.w + spanW * w.pivot.x + w.offset.x * scale;
  const float pivotY = pyUp + ay0 * p.h + spanH * w.pivot.y + w.offset.y * scale;
  const float left = pivotX - w.pivot.x * rw;
  const float bottom = pivotY - w.pivot.y * rh;
  return {left, canvasH - (bottom + rh), rw, rh};
}

}  // namespace

Widget* widgetOf(const GameObject& o) {
  for (const auto& c : o.components())
    if (auto* w = dynamic_cast<Widget*>(c.get())) return w;
  return nullptr;
}

void UiLayout::update(const Scene& scene, float width, float height, float uiScale,
                      const float* viewProj) {
  nodes_.clear();
  // Only the address is kept, so the matrix must outlive its readers. It is set before the walk
  // because project() reads it.
  viewProj_ = viewProj;
  screens_.clear();
  width = std::max(width, 1.0f);
  height = std::max(height, 1.0f);
  // Written as a negation so that NaN is caught too, along with zero and negative scales.
  if (!(uiScale > 0) || !std::isfinite(uiScale)) uiScale = 1;
  // The smaller ratio wins, so the whole reference canvas fits: a 2560 x 1080 window gives
  // min(1.33, 1) = 1.
  const float base = std::min(width / kReferenceWidth, height / kReferenceHeight);
  scale_ = base * uiScale;
  canvas_ = {0, 0, width, height};
  for (GameObject* root : scene.roots)
    if (root != nullptr && !root->destroyed()) visit(*root, -1, true, false);
  fit(base, scale_);
}

// Under root / Hud / Panel the widgets get the key Hud, unless an ActiveSwitch lies nearer above
// them. The search starts at the parent, so a switch on `o` itself does not count. Indices are
// given at first sight and so follow the draw order, which crossing() relies on.
std::int32_t UiLayout::screenOf(const GameObject& o) {
  const GameObject* key = &o;
  for (const GameObject* p = o.parent(); p != nullptr; p = p->parent()) {
    if (p->get<ActiveSwitch>() != nullptr) {
      key = p;
      break;
    }
    if (p->parent() != nullptr) key = p;
  }
  for (std::size_t i = 0; i < screens_.size(); ++i)
    if (screens_[i].key == key) return static_cast<std::int32_t>(i);
  screens_.push_back({key});
  return static_cast<std::int32_t>(screens_.size() - 1);
}

void UiLayout::fit(float base, float wanted) {
  const std::size_t screens = screens_.size();
  if (screens == 0) return;
  placeAtScaleZeroAndOne();
  fit::groupByScreen(nodes_, screens, first_, order_);
  // This comparison needs the two placements and key_ from above, and placeScreen() needs the
  // grouping, so both steps run even when the scales are reused.
  if (sameAsLastFit(base, wanted)) {
    // The search below costs the square of the widgets; a frame usually changes none.
    for (std::size_t s = 0; s < screens; ++s) screens_[s].scale = fitScales_[s], placeScreen(s);
    return;
  }
  for (std::size_t s = 0; s < screens; ++s) rangeOnItsOwn(s, base);
  placeScreens(base, wanted);
  rememberFit(base, wanted);
}

void UiLayout::placeAtScaleZeroAndOne() {
  const std::size_t count = nodes_.size();
  at0_.resize(count);
  at1_.resize(count);
  key_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const UiNode& n = nodes_[i];
    // Packs two facts into one number to compare: screen 3 gives 7 when shown and 6 when hidden.
    key_[i] = n.screen < 0 ? -1 : n.screen * 2 + (n.shown ? 1 : 0);
    // Widgets over a body belong to no screen and keep the place visit() gave them.
    if (n.screen < 0) continue;
    const auto up = static_cast<std::size_t>(n.parent);
    at0_[i] = place(*n.widget, n.parent < 0 ? canvas_ : at0_[up], 0, canvas_.h);
    at1_[i] = place(*n.widget, n.parent < 0 ? canvas_ : at1_[up], 1, canvas_.h);
  }
}

bool UiLayout::sameAsLastFit(float base, float wanted) const {
  // The size is compared first because std::equal reads as many elements from the fitted lists as
  // the current ones have.
  return nodes_.size() == fitted0_.size() && base == fitBase_ && wanted == fitWanted_ &&
         canvas_.w == fitCanvas_.w && canvas_.h == fitCanvas_.h &&
         screens_.size() == fitScales_.size() && key_ == fittedKey_ &&
         std::equal(at0_.begin(), at0_.end(), fitted0_.begin(), sameRect) &&
         std::equal(at1_.begin(), at1_.end(), fitted1_.begin(), sameRect);
}

void UiLayout::rememberFit(float base, float wanted) {
  fitted0_ = at0_;
  fitted1_ = at1_;
  fittedKey_ = key_;
  fitBase_ = base;
  fitWanted_ = wanted;
  fitCanvas_ = canvas_;
  fitScales_.resize(screens_.size());
  for (std::size_t s = 0; s < screens_.size(); ++s) fitScales_[s] = screens_[s].scale;
}

void UiLayout::placeScreen(std::size_t s) {
  // A node's parent is in the same screen and must come earlier in this order, since its new
  // rectangle is read here.
  for (auto a = first_[s]; a < first_[s + 1]; ++a) {
    UiNode& n = nodes_[nodeAt(static_cast<std::size_t>(a))];
    n.scale = screens_[s].scale;
    n.rect =
        place(*n.widget, n.parent < 0 ? canvas_ : nodes_[static_cast<std::size_t>(n.parent)].rect,
              n.scale, canvas_.h);
  }
}

std::size_t UiLayout::nodeAt(std::size_t a) const {
  return static_cast<std::size_t>(order_[a]);
}

fit::Edges UiLayout::edgesAt(std::size_t a) const {
  return fit::edgesOf(at0_[nodeAt(a)], at1_[nodeAt(a)]);
}

UiRect UiLayout::atBase(std::size_t a, float base) const {
  return fit::atScale(at0_[nodeAt(a)], at1_[nodeAt(a)], base);
}

void UiLayout::rangeOnItsOwn(std::size_t s, float base) {
  Screen& sc = screens_[s];
  sc.lo = 0, sc.hi = kNoLimit, sc.covers = false, sc.unit = static_cast<std::int32_t>(s);
  const auto begin = static_cast<std::size_t>(first_[s]);
  const auto end = static_cast<std::size_t>(first_[s + 1]);
  for (std::size_t a = begin; a < end; ++a) {
    // Only a shown widget can make the screen a cover, while the limits below also count hidden
    // ones, so showing a widget does not change this range.
    sc.covers = sc.covers || (nodes_[nodeAt(a)].shown && canvas_.inside(atBase(a, base)));
    const fit::Edges e = edgesAt(a);
    fit::keepInside(e, canvas_.w, canvas_.h, base, kEdge * base, sc.lo, sc.hi);
    for (std::size_t b = a + 1; b < end; ++b) fit::keepApart(e, edgesAt(b), base, sc.lo, sc.hi);
  }
}

std::size_t UiLayout::unitOf(std::size_t s) const {
  // A leader names itself, and merges point from a higher index to a lower one, so this walk ends
  // at the lowest screen of the unit.
  while (screens_[s].unit != static_cast<std::int32_t>(s))
    s = static_cast<std::size_t>(screens_[s].unit);
  return s;
}

bool UiLayout::crossing(std::size_t a, std::size_t b, float base) const {
  const UiNode &n = nodes_[nodeAt(a)], &m = nodes_[nodeAt(b)];
  // The higher screen index is the one drawn later; if it covers the canvas, it may lie over the
  // earlier one.
  const auto later = static_cast<std::size_t>(std::max(n.screen, m.screen));
  return n.shown && m.shown && !screens_[later].covers &&
         !atBase(a, base).overlaps(atBase(b, base));
}

void UiLayout::placeScreens(float base, float wanted) {
  // Every merge leaves one unit fewer, so after at most `screens - 1` merges a round places all.
  const std::size_t screens = screens_.size();
  for (std::size_t round = 0; round <= screens; ++round) {
    bool merged = false;
    // A merge changes the scale of screens already placed, so each round starts over and ignores
    // the rectangles left by the last.
    for (Screen& sc : screens_) sc.placed = false;
    for (std::size_t r = 0; r < screens && !merged; ++r)
      if (unitOf(r) == r) merged = !placeUnit(r, base, wanted);
    if (!merged) break;
  }
}

bool UiLayout::placeUnit(std::size_t r, float base, float wanted) {
  float lo = 0, hi = kNoLimit;
  // The leader has the lowest index of its unit, so starting at `r` misses no member.
  for (std::size_t s = r; s < screens_.size(); ++s) {
    if (unitOf(s) != r) continue;
    lo = std::max(lo, screens_[s].lo), hi = std::min(hi, screens_[s].hi);
    for (std::size_t t = 0; t < screens_.size(); ++t) {
      // Taking only t < s looks at each pair inside the unit once.
      const bool together = t < s && unitOf(t) == r;
      if (!together && !screens_[t].placed) continue;
      if (keepClear(s, t, together, base, lo, hi)) continue;
      const std::size_t u = unitOf(t);
      // The lower leader takes over the other: when unit 3 meets placed screen 1, screen 3 now
      // points to 1. The range found so far is dropped with the return.
      screens_[std::max(u, r)].unit = static_cast<std::int32_t>(std::min(u, r));
      return false;
    }
  }
  // Widening the range to include `base` keeps the bounds in order even when lo > hi. With base 1
  // and wanted 1.5, hi = 1.2 gives 1.2, and hi = 0.8 gives 1.
  const float scale = std::clamp(wanted, std::min(lo, base), std::max(hi, base));
  for (std::size_t s = r; s < screens_.size(); ++s)
    if (unitOf(s) == r) screens_[s].scale = scale, screens_[s].placed = true, placeScreen(s);
  return true;
}

bool UiLayout::keepClear(std::size_t s, std::size_t t, bool together, float base, float& lo,
                         float& hi) const {
  for (auto a = static_cast<std::size_t>(first_[s]); a < static_cast<std::size_t>(first_[s + 1]);
       ++a)
    for (auto b = static_cast<std::size_t>(first_[t]); b < static_cast<std::size_t>(first_[t + 1]);
         ++b) {
      if (!crossing(a, b, base)) continue;
      // Both widgets will share the scale being sought, so both move with it; a placed widget,
      // further down, stands still.
      if (together) {
        fit::keepApart(edgesAt(a), edgesAt(b), base, lo, hi);
        continue;
      }
      // Clear of a placed widget where it is now, if it can be at 100 %.
      const UiRect& p = nodes_[nodeAt(b)].rect;
      if (atBase(a, base).overlaps(p)) return false;
      fit::keepApart(edgesAt(a), fit::fixedEdges(p), base, lo, hi);
    }
  return true;
}

bool UiLayout::project(const GameObject& o, UiRect& at, float& depth) const {
  if (viewProj_ == nullptr) return false;
  const Vec3 p = o.position();
  const float* m = viewProj_;
  const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Refuses points behind or almost at the camera before the divisions by w; `at` and `depth` are
  // then left untouched.
  if (w < 0.1f) return false;
  depth = w;
  // Maps -1..1 to the canvas and turns y around: (0.5, 0.5) after the division lands at (1440,
  // 270) in 1920 x 1080.
  at = {(x / w * 0.5f + 0.5f) * canvas_.w, (0.5f - y / w * 0.5f) * canvas_.h, 0, 0};
  return true;
}

void UiLayout::visit(GameObject& o, std::int32_t parent, bool parentShown, bool inBody) {
  bool shown = parentShown && o.activeSelf();
  // An object without a widget hands its parent's node on, so its children are placed against the
  // nearest widget above.
  std::int32_t self = parent;
  // One look at the components: the first widget, and whether this is a body in the world.
  Widget* w = nullptr;
  for (const auto& c : o.components()) {
    if (w == nullptr) w = dynamic_cast<Widget*>(c.get());
    // Asked only while no widget lies above: a collider below a canvas widget does not turn it
    // into a body. The loop looks at every component, so their order does not matter.
    if (parent < 0 && !inBody) inBody = dynamic_cast<const Collider*>(c.get()) != nullptr;
  }
  if (w != nullptr) {
    // A widget over a body hangs from its object's point on the screen instead of the canvas.
    // Far from the camera it shrinks, down to half its size, so that it reads as far away.
    UiRect at = canvas_;
    float scale = parent < 0 ? scale_ : nodes_[static_cast<std::size_t>(parent)].scale;
    if (parent < 0 && inBody) {
      at = {canvas_.w / 2, canvas_.h / 2, 0, 0};
      float depth = 0;
      // project() comes first so that it runs for hidden objects too; when it fails the node is
      // hidden.
      shown = project(o, at, depth) && shown;
      // At depth 20 the factor is 0.75; from 30 on it stays 0.5.
      if (depth > kFullSizeDepth) scale *= std::max(0.5f, kFullSizeDepth / depth);
    }
    // `p` may refer into nodes_, so it has to be used before push_back() below, which can move the
    // storage.
    const UiRect& p = parent < 0 ? at : nodes_[static_cast<std::size_t>(parent)].rect;
    UiNode node;
    node.object = &o;
    node.widget = w;
    node.rect = place(*w, p, scale, canvas_.h);
    node.parent = parent;
    node.scale = scale;
    node.shown = shown;
    node.screen = inBody       ? -1
                  : parent < 0 ? screenOf(o)
                               : nodes_[static_cast<std::size_t>(parent)].screen;
    self = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(node);
  }
  for (GameObject* c : o.children())
    if (c != nullptr && !c->destroyed()) visit(*c, self, shown, inBody);
}

// Searches all nodes in turn; the pointer is good until the next update() clears them.
const UiNode* UiLayout::find(const GameObject& o) const {
  for (const UiNode& n : nodes_)
    if (n.object == &o) return &n;
  return nullptr;
}

}  // namespace vel

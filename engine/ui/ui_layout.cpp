#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "platform/components/active_switch.h"
#include "platform/components/collider.h"
#include "platform/components/widget.h"
#include "platform/object.h"

namespace vel {

namespace {
// Widgets over the world keep their full size up to this far from the camera (metres).
constexpr float kFullSizeDepth = 15;
// Widgets that lie apart at 100 % keep at least this much (window pixels) between them when
// they grow, so rounding never lets them touch.
constexpr float kGap = 0.01f;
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
  const bool span = w.anchorMax.x >= 0 && w.anchorMax.y >= 0;
  const float ax0 = w.anchor.x, ay0 = w.anchor.y;
  const float ax1 = span ? w.anchorMax.x : ax0, ay1 = span ? w.anchorMax.y : ay0;
  const float spanW = (ax1 - ax0) * p.w, spanH = (ay1 - ay0) * p.h;
  const float rw = std::max(0.0f, spanW + w.size.x * scale);
  const float rh = std::max(0.0f, spanH + w.size.y * scale);
  const float pivotX = px + ax0 * p.w + spanW * w.pivot.x + w.offset.x * scale;
  const float pivotY = pyUp + ay0 * p.h + spanH * w.pivot.y + w.offset.y * scale;
  const float left = pivotX - w.pivot.x * rw;
  const float bottom = pivotY - w.pivot.y * rh;
  return {left, canvasH - (bottom + rh), rw, rh};
}

// A length that grows linearly with the scale k: value + slope * k.
struct Linear {
  float value, slope;
  float at(float k) const { return value + slope * k; }
};

// The scales around `base` at which `g` stays at least `gap` (or what it has at `base`, if
// less): [lo, hi] with lo <= base <= hi. False when `g` is negative at `base`.
bool keepsPositive(const Linear& g, float base, float gap, float& lo, float& hi) {
  const float now = g.at(base);
  if (now < 0) return false;
  lo = -kNoLimit, hi = kNoLimit;
  const float need = std::min(now, gap);
  if (g.slope < 0) hi = std::max(base, (need - g.value) / g.slope);
  if (g.slope > 0) lo = std::min(base, (need - g.value) / g.slope);
  return true;
}

// The four edges of a rectangle as functions of the scale, from its places at scale 0 and 1.
struct Edges {
  Linear left, right, top, bottom;
};
Edges edgesOf(const UiRect& a, const UiRect& b) {
  return {{a.x, b.x - a.x},
          {a.x + a.w, (b.x + b.w) - (a.x + a.w)},
          {a.y, b.y - a.y},
          {a.y + a.h, (b.y + b.h) - (a.y + a.h)}};
}
Linear minus(const Linear& a, const Linear& b) {
  return {a.value - b.value, a.slope - b.slope};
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
  viewProj_ = viewProj;
  screens_.clear();
  width = std::max(width, 1.0f);
  height = std::max(height, 1.0f);
  if (!(uiScale > 0) || !std::isfinite(uiScale)) uiScale = 1;
  const float base = std::min(width / kReferenceWidth, height / kReferenceHeight);
  scale_ = base * uiScale;
  canvas_ = {0, 0, width, height};
  for (GameObject* root : scene.roots)
    if (root != nullptr && !root->destroyed()) visit(*root, -1, true, false);
  fit(base, scale_);
}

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
  const std::size_t count = nodes_.size();
  const std::size_t screens = screens_.size();
  if (screens == 0) return;
  at0_.resize(count);
  at1_.resize(count);
  key_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const UiNode& n = nodes_[i];
    key_[i] = n.screen < 0 ? -1 : n.screen * 2 + (n.shown ? 1 : 0);
    if (n.screen < 0) continue;
    const auto up = static_cast<std::size_t>(n.parent);
    at0_[i] = place(*n.widget, n.parent < 0 ? canvas_ : at0_[up], 0, canvas_.h);
    at1_[i] = place(*n.widget, n.parent < 0 ? canvas_ : at1_[up], 1, canvas_.h);
  }
  // The nodes grouped by screen, in screen order and within a screen in draw order (a stable
  // counting sort, so no allocation once warm).
  first_.assign(screens + 1, 0);
  for (const UiNode& n : nodes_)
    if (n.screen >= 0) ++first_[static_cast<std::size_t>(n.screen) + 1];
  for (std::size_t s = 1; s <= screens; ++s) first_[s] += first_[s - 1];
  order_.resize(static_cast<std::size_t>(first_.back()));
  for (std::size_t i = 0; i < count; ++i)
    if (nodes_[i].screen >= 0)
      order_[static_cast<std::size_t>(first_[static_cast<std::size_t>(nodes_[i].screen)]++)] =
          static_cast<std::int32_t>(i);
  for (std::size_t s = screens; s > 0; --s) first_[s] = first_[s - 1];
  first_[0] = 0;
  auto placeScreen = [&](std::size_t s) {  // its widgets at its scale, parents first
    for (auto a = first_[s]; a < first_[s + 1]; ++a) {
      UiNode& n = nodes_[static_cast<std::size_t>(order_[static_cast<std::size_t>(a)])];
      n.scale = screens_[s].scale;
      n.rect =
          place(*n.widget, n.parent < 0 ? canvas_ : nodes_[static_cast<std::size_t>(n.parent)].rect,
                n.scale, canvas_.h);
    }
  };

  // The same widgets, shown the same, in the same window at the same scale as last time: the
  // same fit. (The search below costs the square of the widgets; a frame usually changes none.)
  const bool same = count == fitted0_.size() && base == fitBase_ && wanted == fitWanted_ &&
                    canvas_.w == fitCanvas_.w && canvas_.h == fitCanvas_.h &&
                    screens == fitScales_.size() && key_ == fittedKey_ &&
                    std::equal(at0_.begin(), at0_.end(), fitted0_.begin(), sameRect) &&
                    std::equal(at1_.begin(), at1_.end(), fitted1_.begin(), sameRect);
  if (same) {
    for (std::size_t s = 0; s < screens; ++s) screens_[s].scale = fitScales_[s], placeScreen(s);
    return;
  }

  auto atBase = [&](std::size_t i) {
    const UiRect &a = at0_[i], &b = at1_[i];
    return UiRect{a.x + (b.x - a.x) * base, a.y + (b.y - a.y) * base, a.w + (b.w - a.w) * base,
                  a.h + (b.h - a.h) * base};
  };
  // Narrows [lo, hi] to the scales at which the widgets e and f, apart at 100 %, stay apart on
  // at least one of their four sides.
  auto apart = [&](const Edges& e, const Edges& f, float& lo, float& hi) {
    float pairLo = kNoLimit, pairHi = -kNoLimit, l = 0, h = 0;
    bool any = false;
    for (const Linear& g : {minus(f.left, e.right), minus(e.left, f.right), minus(f.top, e.bottom),
                            minus(e.top, f.bottom)})
      if (keepsPositive(g, base, kGap, l, h))
        any = true, pairLo = std::min(pairLo, l), pairHi = std::max(pairHi, h);
    if (any) lo = std::max(lo, pairLo), hi = std::min(hi, pairHi);
  };
  // Each screen on its own: inside the canvas, a little way off its edges (an edge already
  // outside at 100 % is left as it is), and its widgets as far apart as at 100 %.
  const float edge = kEdge * base;
  for (std::size_t s = 0; s < screens; ++s) {
    Screen& sc = screens_[s];
    sc.lo = 0, sc.hi = kNoLimit, sc.covers = false, sc.unit = static_cast<std::int32_t>(s);
    const auto begin = static_cast<std::size_t>(first_[s]);
    const auto end = static_cast<std::size_t>(first_[s + 1]);
    for (std::size_t a = begin; a < end; ++a) {
      const auto i = static_cast<std::size_t>(order_[a]);
      sc.covers = sc.covers || (nodes_[i].shown && canvas_.inside(atBase(i)));
      const Edges e = edgesOf(at0_[i], at1_[i]);
      float l = 0, h = 0;
      for (const Linear& g :
           {e.left, e.top, minus({canvas_.w, 0}, e.right), minus({canvas_.h, 0}, e.bottom)})
        if (keepsPositive(g, base, edge, l, h))
          sc.lo = std::max(sc.lo, l), sc.hi = std::min(sc.hi, h);
      for (std::size_t b = a + 1; b < end; ++b)
        apart(e,
              edgesOf(at0_[static_cast<std::size_t>(order_[b])],
                      at1_[static_cast<std::size_t>(order_[b])]),
              sc.lo, sc.hi);
    }
  }
  // Screens shown together (a panel under a top bar, the play controls beside the meters)
  // must not meet either, unless the later one covers the canvas (a backdrop, a dialog's
  // dimming: it lies over the ones before it). Screens are placed in draw order, each keeping
  // clear of the shown widgets placed before it; where one cannot (they meet even at 100 %),
  // the two are fitted as one, at one scale, and the placing starts again.
  auto unitOf = [&](std::size_t s) {
    while (screens_[s].unit != static_cast<std::int32_t>(s))
      s = static_cast<std::size_t>(screens_[s].unit);
    return s;
  };
  auto node = [&](std::size_t a) { return static_cast<std::size_t>(order_[a]); };
  auto edges = [&](std::size_t a) { return edgesOf(at0_[node(a)], at1_[node(a)]); };
  // Shown widgets of two screens (a of the later one), apart at 100 %, that must stay apart.
  auto crossing = [&](std::size_t a, std::size_t b) {
    const UiNode &n = nodes_[node(a)], &m = nodes_[node(b)];
    const std::size_t later = static_cast<std::size_t>(std::max(n.screen, m.screen));
    return n.shown && m.shown && !screens_[later].covers &&
           !atBase(node(a)).overlaps(atBase(node(b)));
  };
  // Every merge leaves one unit fewer, so after at most `screens - 1` merges a round places all.
  for (std::size_t round = 0; round <= screens; ++round) {
    bool merged = false;
    for (Screen& sc : screens_) sc.placed = false;
    for (std::size_t r = 0; r < screens && !merged; ++r) {
      if (unitOf(r) != r) continue;
      float lo = 0, hi = kNoLimit;
      for (std::size_t s = r; s < screens && !merged; ++s) {
        if (unitOf(s) != r) continue;
        lo = std::max(lo, screens_[s].lo), hi = std::min(hi, screens_[s].hi);
        for (std::size_t t = 0; t < screens && !merged; ++t) {
          const bool together = t < s && unitOf(t) == r;
          if (!together && !screens_[t].placed) continue;
          for (auto a = static_cast<std::size_t>(first_[s]);
               a < static_cast<std::size_t>(first_[s + 1]) && !merged; ++a)
            for (auto b = static_cast<std::size_t>(first_[t]);
                 b < static_cast<std::size_t>(first_[t + 1]) && !merged; ++b) {
              if (!crossing(a, b)) continue;
              if (together) {
                apart(edges(a), edges(b), lo, hi);
                continue;
              }
              // Clear of a placed widget where it is now, if it can be at 100 %.
              const UiRect& p = nodes_[node(b)].rect;
              const Edges fixed{{p.x, 0}, {p.x + p.w, 0}, {p.y, 0}, {p.y + p.h, 0}};
              if (!atBase(node(a)).overlaps(p)) {
                apart(edges(a), fixed, lo, hi);
              } else {
                const std::size_t u = unitOf(t);
                screens_[std::max(u, r)].unit = static_cast<std::int32_t>(std::min(u, r));
                merged = true;
              }
            }
        }
      }
      if (merged) break;
      const float scale = std::clamp(wanted, std::min(lo, base), std::max(hi, base));
      for (std::size_t s = r; s < screens; ++s)
        if (unitOf(s) == r) screens_[s].scale = scale, screens_[s].placed = true, placeScreen(s);
    }
    if (!merged) break;
  }

  fitted0_ = at0_;
  fitted1_ = at1_;
  fittedKey_ = key_;
  fitBase_ = base;
  fitWanted_ = wanted;
  fitCanvas_ = canvas_;
  fitScales_.resize(screens);
  for (std::size_t s = 0; s < screens; ++s) fitScales_[s] = screens_[s].scale;
}

bool UiLayout::project(const GameObject& o, UiRect& at, float& depth) const {
  if (viewProj_ == nullptr) return false;
  const Vec3 p = o.position();
  const float* m = viewProj_;
  const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  if (w < 0.1f) return false;
  depth = w;
  at = {(x / w * 0.5f + 0.5f) * canvas_.w, (0.5f - y / w * 0.5f) * canvas_.h, 0, 0};
  return true;
}

void UiLayout::visit(GameObject& o, std::int32_t parent, bool parentShown, bool inBody) {
  bool shown = parentShown && o.activeSelf();
  std::int32_t self = parent;
  // One look at the components: the first widget, and whether this is a body in the world.
  Widget* w = nullptr;
  for (const auto& c : o.components()) {
    if (w == nullptr) w = dynamic_cast<Widget*>(c.get());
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
      shown = project(o, at, depth) && shown;
      if (depth > kFullSizeDepth) scale *= std::max(0.5f, kFullSizeDepth / depth);
    }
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

const UiNode* UiLayout::find(const GameObject& o) const {
  for (const UiNode& n : nodes_)
    if (n.object == &o) return &n;
  return nullptr;
}

}  // namespace vel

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
  if (screens_.empty()) return;
  at0_.resize(count);
  at1_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const UiNode& n = nodes_[i];
    if (n.screen < 0) continue;
    const auto up = static_cast<std::size_t>(n.parent);
    at0_[i] = place(*n.widget, n.parent < 0 ? canvas_ : at0_[up], 0, canvas_.h);
    at1_[i] = place(*n.widget, n.parent < 0 ? canvas_ : at1_[up], 1, canvas_.h);
  }
  // The nodes grouped by screen (a counting sort, so no allocation once warm).
  first_.assign(screens_.size() + 1, 0);
  for (const UiNode& n : nodes_)
    if (n.screen >= 0) ++first_[static_cast<std::size_t>(n.screen) + 1];
  for (std::size_t s = 1; s < first_.size(); ++s) first_[s] += first_[s - 1];
  order_.resize(static_cast<std::size_t>(first_.back()));
  for (std::size_t i = 0; i < count; ++i)
    if (nodes_[i].screen >= 0)
      order_[static_cast<std::size_t>(first_[static_cast<std::size_t>(nodes_[i].screen)]++)] =
          static_cast<std::int32_t>(i);
  for (std::size_t s = first_.size() - 1; s > 0; --s) first_[s] = first_[s - 1];
  first_[0] = 0;

  for (std::size_t s = 0; s < screens_.size(); ++s) {
    float lo = 0, hi = kNoLimit;
    auto within = [&](float l, float h) { lo = std::max(lo, l), hi = std::min(hi, h); };
    const auto begin = static_cast<std::size_t>(first_[s]);
    const auto end = static_cast<std::size_t>(first_[s + 1]);
    for (std::size_t a = begin; a < end; ++a) {
      const auto i = static_cast<std::size_t>(order_[a]);
      const Edges e = edgesOf(at0_[i], at1_[i]);
      // Inside the canvas (an edge already outside at 100 % is left as it is).
      float l = 0, h = 0;
      for (const Linear& g :
           {e.left, e.top, minus({canvas_.w, 0}, e.right), minus({canvas_.h, 0}, e.bottom)})
        if (keepsPositive(g, base, 0, l, h)) within(l, h);
      // Apart from every widget of the screen it lies apart from at 100 %: on at least one of
      // the four sides, over the whole range.
      for (std::size_t b = a + 1; b < end; ++b) {
        const auto j = static_cast<std::size_t>(order_[b]);
        const Edges f = edgesOf(at0_[j], at1_[j]);
        float pairLo = kNoLimit, pairHi = -kNoLimit;
        bool apart = false;
        for (const Linear& g : {minus(f.left, e.right), minus(e.left, f.right),
                                minus(f.top, e.bottom), minus(e.top, f.bottom)})
          if (keepsPositive(g, base, kGap, l, h)) {
            apart = true;
            pairLo = std::min(pairLo, l), pairHi = std::max(pairHi, h);
          }
        if (apart) within(pairLo, pairHi);
      }
    }
    screens_[s].lo = lo;
    screens_[s].hi = hi;
    screens_[s].scale = std::clamp(wanted, std::min(lo, base), std::max(hi, base));
  }

  // Every fitted widget again at its screen's scale, parents before children.
  for (UiNode& n : nodes_) {
    if (n.screen < 0) continue;
    n.scale = screens_[static_cast<std::size_t>(n.screen)].scale;
    n.rect =
        place(*n.widget, n.parent < 0 ? canvas_ : nodes_[static_cast<std::size_t>(n.parent)].rect,
              n.scale, canvas_.h);
  }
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

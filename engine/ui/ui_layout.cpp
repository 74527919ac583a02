#include "engine/ui/ui_layout.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/components/collider.h"
#include "platform/components/widget.h"
#include "platform/object.h"

namespace vel {

namespace {
// Widgets over the world keep their full size up to this far from the camera (metres).
constexpr float kFullSizeDepth = 15;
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
  width = std::max(width, 1.0f);
  height = std::max(height, 1.0f);
  scale_ = std::min(width / kReferenceWidth, height / kReferenceHeight) * uiScale;
  canvas_ = {0, 0, width, height};
  for (GameObject* root : scene.roots)
    if (root != nullptr && !root->destroyed()) visit(*root, -1, true, false);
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

// The widget's rectangle inside its parent's, computed with y up (the data's convention) and
// turned into window pixels with y down at the end.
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
    // The parent's rectangle with y up: its bottom edge in window pixels from the bottom.
    const float px = p.x, pyUp = canvas_.h - (p.y + p.h);
    const bool span = w->anchorMax.x >= 0 && w->anchorMax.y >= 0;
    const float ax0 = w->anchor.x, ay0 = w->anchor.y;
    const float ax1 = span ? w->anchorMax.x : ax0, ay1 = span ? w->anchorMax.y : ay0;
    const float spanW = (ax1 - ax0) * p.w, spanH = (ay1 - ay0) * p.h;
    const float rw = std::max(0.0f, spanW + w->size.x * scale);
    const float rh = std::max(0.0f, spanH + w->size.y * scale);
    const float pivotX = px + ax0 * p.w + spanW * w->pivot.x + w->offset.x * scale;
    const float pivotY = pyUp + ay0 * p.h + spanH * w->pivot.y + w->offset.y * scale;
    const float left = pivotX - w->pivot.x * rw;
    const float bottom = pivotY - w->pivot.y * rh;
    UiNode node;
    node.object = &o;
    node.widget = w;
    node.rect = {left, canvas_.h - (bottom + rh), rw, rh};
    node.parent = parent;
    node.scale = scale;
    node.shown = shown;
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

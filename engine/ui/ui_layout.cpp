#include "engine/ui/ui_layout.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/components/widget.h"
#include "platform/object.h"

namespace vel {

Widget* widgetOf(const GameObject& o) {
  for (const auto& c : o.components())
    if (auto* w = dynamic_cast<Widget*>(c.get())) return w;
  return nullptr;
}

void UiLayout::update(const Scene& scene, float width, float height, float uiScale) {
  nodes_.clear();
  width = std::max(width, 1.0f);
  height = std::max(height, 1.0f);
  scale_ = std::min(width / kReferenceWidth, height / kReferenceHeight) * uiScale;
  canvas_ = {0, 0, width, height};
  for (GameObject* root : scene.roots)
    if (root != nullptr && !root->destroyed()) visit(*root, -1, true);
}

// The widget's rectangle inside its parent's, computed with y up (the data's convention) and
// turned into window pixels with y down at the end.
void UiLayout::visit(GameObject& o, std::int32_t parent, bool parentShown) {
  const bool shown = parentShown && o.activeSelf();
  std::int32_t self = parent;
  if (Widget* w = widgetOf(o)) {
    const UiRect& p = parent < 0 ? canvas_ : nodes_[static_cast<std::size_t>(parent)].rect;
    // The parent's rectangle with y up: its bottom edge in window pixels from the bottom.
    const float px = p.x, pyUp = canvas_.h - (p.y + p.h);
    const bool span = w->anchorMax.x >= 0 && w->anchorMax.y >= 0;
    const float ax0 = w->anchor.x, ay0 = w->anchor.y;
    const float ax1 = span ? w->anchorMax.x : ax0, ay1 = span ? w->anchorMax.y : ay0;
    const float spanW = (ax1 - ax0) * p.w, spanH = (ay1 - ay0) * p.h;
    const float rw = std::max(0.0f, spanW + w->size.x * scale_);
    const float rh = std::max(0.0f, spanH + w->size.y * scale_);
    const float pivotX = px + ax0 * p.w + spanW * w->pivot.x + w->offset.x * scale_;
    const float pivotY = pyUp + ay0 * p.h + spanH * w->pivot.y + w->offset.y * scale_;
    const float left = pivotX - w->pivot.x * rw;
    const float bottom = pivotY - w->pivot.y * rh;
    UiNode node;
    node.object = &o;
    node.widget = w;
    node.rect = {left, canvas_.h - (bottom + rh), rw, rh};
    node.parent = parent;
    node.shown = shown;
    self = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(node);
  }
  for (GameObject* c : o.children())
    if (c != nullptr && !c->destroyed()) visit(*c, self, shown);
}

const UiNode* UiLayout::find(const GameObject& o) const {
  for (const UiNode& n : nodes_)
    if (n.object == &o) return &n;
  return nullptr;
}

}  // namespace vel

// Where every UI widget of a scene lies on the screen. The scene's widgets are laid out in
// reference pixels of a 1920 x 1080 canvas (platform/components/widget.h); the canvas is
// scaled uniformly so that the reference canvas fits the window and then grows to fill it, so
// widgets anchored to an edge stay on that edge at any aspect ratio.
#pragma once

#include <cstdint>
#include <vector>

namespace vel {

class GameObject;
class Scene;
class Widget;

inline constexpr float kReferenceWidth = 1920;
inline constexpr float kReferenceHeight = 1080;

// A rectangle in window pixels: origin top-left, y down.
struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool overlaps(const UiRect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  bool inside(const UiRect& o, float slack = 0.5f) const {
    return x >= o.x - slack && y >= o.y - slack && x + w <= o.x + o.w + slack &&
           y + h <= o.y + o.h + slack;
  }
};

// One object that carries a widget (its first widget component gives its rectangle), in draw
// order: depth first, parents before children, later siblings over earlier ones.
struct UiNode {
  GameObject* object = nullptr;
  Widget* widget = nullptr;
  UiRect rect;
  std::int32_t parent = -1;  // index of the nearest node above it; -1: the canvas
  bool shown = false;        // the object is active in the hierarchy
  float scale = 1;           // window pixels per reference pixel (less far over the world)
};

class UiLayout {
 public:
  // Lays out every widget object of `scene` for a window of width x height pixels; `uiScale`
  // (the player's 0.75 to 2) enlarges everything. Keeps its storage between calls.
  //
  // Widgets that hang from a body in the world (under an object with a collider: an animal's
  // health bar and damage text) are placed at their object's point on the screen through
  // `viewProj`, the camera's column-major clip-from-world matrix of the frame drawn; they are
  // hidden without one, and when their point lies behind the camera; beyond 15 m they shrink
  // with the distance, down to half their size.
  void update(const Scene& scene, float width, float height, float uiScale = 1,
              const float* viewProj = nullptr);

  const std::vector<UiNode>& nodes() const { return nodes_; }
  const UiRect& canvas() const { return canvas_; }
  // Window pixels per reference pixel.
  float scale() const { return scale_; }
  // The node of an object, or nullptr when it carries no widget.
  const UiNode* find(const GameObject& o) const;

 private:
  void visit(GameObject& o, std::int32_t parent, bool parentShown, bool inBody);
  // The point of `o` on the screen, as a rectangle of no size, and its depth in front of the
  // camera; false behind the camera.
  bool project(const GameObject& o, UiRect& at, float& depth) const;
  std::vector<UiNode> nodes_;
  UiRect canvas_;
  const float* viewProj_ = nullptr;
  float scale_ = 1;
};

// The first widget component of an object, or nullptr.
Widget* widgetOf(const GameObject& o);

}  // namespace vel

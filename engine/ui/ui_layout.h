// Where every UI widget of a scene lies on the screen. The scene's widgets are laid out in
// reference pixels of a 1920 x 1080 canvas (platform/components/widget.h); the canvas is
// scaled uniformly so that the reference canvas fits the window and then grows to fill it, so
// widgets anchored to an edge stay on that edge at any aspect ratio.
//
// The player's UI scale enlarges every widget about its anchor, one screen at a time: a
// screen (the nearest object above the widgets that opens and closes as one, an
// ActiveSwitch, else the topmost object under the scene's root) grows as far as the scale
// asks but never so far that one of its widgets leaves the window or two of its widgets
// that lie apart at 100 % meet, nor into the shown widgets of a screen drawn before it
// (unless it covers the whole canvas, like a backdrop or a dialog's dimming). A HUD of corner
// widgets grows the whole way; a menu panel made for the whole reference screen stops growing
// where it fills the window. At 100 % every widget is where the scene puts it. docs/ui.md
// has the rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

class GameObject;
class Scene;
class Widget;
namespace fit {
struct Edges;
}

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
  std::int32_t screen = -1;  // the screen it is fitted with; -1: it hangs over a body
};

class UiLayout {
 public:
  // Lays out every widget object of `scene` for a window of width x height pixels; `uiScale`
  // (the player's 0.75 to 2) enlarges everything, each screen as far as it fits (above).
  // Keeps its storage between calls.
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
  // Window pixels per reference pixel at the player's scale (a screen that fits no further
  // has less: its nodes' `scale`).
  float scale() const { return scale_; }
  // The camera's clip-from-world matrix given to the last update, or nullptr.
  const float* viewProj() const { return viewProj_; }
  // The node of an object, or nullptr when it carries no widget.
  const UiNode* find(const GameObject& o) const;

 private:
  // The range of scales a screen may take: around 100 % (`base`), as far as its widgets fit.
  struct Screen {
    const GameObject* key = nullptr;
    float lo = 0, hi = 0;  // on its own
    float scale = 1;
    bool covers = false;    // a shown widget of it covers the whole canvas
    std::int32_t unit = 0;  // a screen fitted with it at one scale (itself: it leads)
    bool placed = false;    // its widgets are placed in this round
  };
  void visit(GameObject& o, std::int32_t parent, bool parentShown, bool inBody);
  // The screen of a widget that hangs from the canvas (its index; a new one at first sight).
  std::int32_t screenOf(const GameObject& o);
  // Narrows every screen's range to what keeps its widgets inside the canvas and apart, then
  // places each screen's widgets at the player's scale inside that range. Its steps follow.
  void fit(float base, float wanted);
  // Every fitted rectangle at scale 0 and 1 (at0_, at1_) and each node's screen and shown
  // state (key_).
  void placeAtScaleZeroAndOne();
  // The same widgets, shown the same, in the same window at the same scale as last time.
  bool sameAsLastFit(float base, float wanted) const;
  void rememberFit(float base, float wanted);
  // A screen's range on its own: inside the canvas, a little way off its edges (an edge
  // already outside at 100 % is left as it is), and its widgets as far apart as at 100 %.
  void rangeOnItsOwn(std::size_t s, float base);
  // Screens shown together (a panel under a top bar, the play controls beside the meters)
  // must not meet either, unless the later one covers the canvas (a backdrop, a dialog's
  // dimming: it lies over the ones before it). Screens are placed in draw order, each keeping
  // clear of the shown widgets placed before it; where one cannot (they meet even at 100 %),
  // the two are fitted as one, at one scale, and the placing starts again.
  void placeScreens(float base, float wanted);
  // Places the unit led by screen r at one scale; false when it met a placed screen and the
  // two were merged into one unit.
  bool placeUnit(std::size_t r, float base, float wanted);
  // Narrows [lo, hi] so that the shown widgets of screen s keep clear of those of screen t
  // (fitted with it, `together`, or already placed); false when one meets a placed widget.
  bool keepClear(std::size_t s, std::size_t t, bool together, float base, float& lo,
                 float& hi) const;
  // Shown widgets of two screens, apart at 100 %, that must stay apart.
  bool crossing(std::size_t a, std::size_t b, float base) const;
  // A screen's widgets at its scale, parents first.
  void placeScreen(std::size_t s);
  // The screen leading the unit screen s is fitted with.
  std::size_t unitOf(std::size_t s) const;
  // For position `a` of order_: its node, its edges in the scale, its rectangle at `base`.
  std::size_t nodeAt(std::size_t a) const;
  fit::Edges edgesAt(std::size_t a) const;
  UiRect atBase(std::size_t a, float base) const;
  // The point of `o` on the screen, as a rectangle of no size, and its depth in front of the
  // camera; false behind the camera.
  bool project(const GameObject& o, UiRect& at, float& depth) const;
  std::vector<UiNode> nodes_;
  std::vector<Screen> screens_;
  // Scratch of fit(): every fitted rectangle at scale 0 and 1 (rectangles are affine in their
  // screen's scale), each node's screen and shown state (key_), and the nodes in screen order
  // (order_, screen s from first_[s]).
  std::vector<UiRect> at0_, at1_;
  std::vector<std::int32_t> order_, first_, key_;
  // What the last fit was made for, and its screens' scales.
  std::vector<UiRect> fitted0_, fitted1_;
  std::vector<std::int32_t> fittedKey_;
  std::vector<float> fitScales_;
  float fitBase_ = 0, fitWanted_ = 0;
  UiRect fitCanvas_;
  UiRect canvas_;
  const float* viewProj_ = nullptr;
  float scale_ = 1;
};

// The first widget component of an object, or nullptr.
Widget* widgetOf(const GameObject& o);

}  // namespace vel

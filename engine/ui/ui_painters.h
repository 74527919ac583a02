// How each kind of widget looks, painted into a UI draw list (engine/ui/ui_draw_list.h) for
// every shown widget in layout order (engine/ui/ui_layout.h). The painter of a component is
// found through its class binding, one per kind:
//
// - Image: its sprite, tinted by its colour and opacity, or a plain tinted panel without a
//   sprite; "horizontal" fill shows the left part, "radial" a clockwise sweep from 12 o'clock
//   over a dimmed whole. On a labelled button the sprite sits above the label.
// - Minimap (beside an Image): every shown MinimapMarker around its centre animal
//   (platform/components/minimap.h), and while a level is played the edge arrows
//   (engine/ui/edge_arrows.h), over the play controls and under the screens after them.
// - Text: at fontSize reference pixels, wrapped to its box, shrunk until it fits, aligned as
//   asked and centred vertically; high contrast puts a dark band behind it.
// - Button: a panel in the normal, hover, pressed or disabled look, its label, and a frame
//   around the keyboard focus.
// - InputField: its text or placeholder, a blinking caret, the selection, the letter count
//   against its limit.
// - Joystick (an Image beside it): its ring, with its knob sprite where a drag holds it.
#pragma once

#include <vector>

#include "engine/ui/edge_arrows.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_layout.h"

namespace vel {

class Scene;
class UiInteraction;

// An edge arrow's size and how far its centre sits inside the window's edge, in reference
// pixels.
inline constexpr float kEdgeArrowSize = 46;
inline constexpr float kEdgeArrowInset = 60;

struct UiLook {
  bool highContrast = false;
  float time = 0;  // seconds, for the caret's blink
};

class UiPainter {
 public:
  // Paints every shown widget of `layout` (laid out from `scene`) into `list`.
  void paint(UiDrawList& list, const Scene& scene, const UiLayout& layout,
             const UiInteraction* interaction, const UiLook& look, UiSpriteSource& sprites);

 private:
  std::vector<EdgeArrow> arrows_;  // scratch, kept between frames
};

}  // namespace vel

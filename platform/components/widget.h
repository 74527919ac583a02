// The rectangle every UI widget carries, for the window's layout, in reference pixels of a
// 1920 x 1080 canvas (origin bottom-left, y up) that the window scales to its size. The
// widget hangs from the point `anchor` of its parent's rectangle (0..1 on x and y; the parent
// is the nearest ancestor with a widget, else the canvas); with `anchorMax` set it spans the
// parent from `anchor` to `anchorMax` and `size` is added to that span. `pivot` (0..1) is the
// widget's own point that `offset` moves from the anchor. z is unused everywhere.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace vel {

class Widget : public Component {
 public:
  Vec3 anchor{0.5f, 0.5f, 0};
  Vec3 anchorMax{-1, -1, 0};  // negative: a point anchor at `anchor`
  Vec3 pivot{0.5f, 0.5f, 0};
  Vec3 offset;
  Vec3 size{160, 30, 0};
};

}  // namespace vel

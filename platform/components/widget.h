// The rectangle every UI widget carries, for the window's layout: an anchor in the parent
// (0..1 on x and y), an offset from it and a size, both in reference pixels (1920 x 1080).
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace vel {

class Widget : public Component {
 public:
  Vec3 anchor{0.5f, 0.5f, 0};  // z unused
  Vec3 offset;                 // z unused
  Vec3 size{160, 30, 0};       // z unused
};

}  // namespace vel

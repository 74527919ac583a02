#pragma once

#include <string>

#include "platform/components/widget.h"

namespace vel {

class Image : public Widget {
  VEL_COMPONENT(Image)
 public:
  Vec3 colour{1, 1, 1};
  std::string sprite;
  // The fill amount as shown: the stored value clamped to 0..1.
  float fill() const { return fillAmount < 0 ? 0 : (fillAmount > 1 ? 1 : fillAmount); }
  void setFill(float amount) { fillAmount = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }
  float fillAmount = 1;  // bound field; read through fill()
};

}  // namespace vel

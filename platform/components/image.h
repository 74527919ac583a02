#pragma once

#include <string>

#include "platform/components/widget.h"

namespace vel {

class Image final : public Widget {
  VEL_COMPONENT(Image)
 public:
  Vec3 colour{1, 1, 1};
  float alpha = 1;             // opacity, 0..1
  bool blocksPointer = false;  // a dialog's dimming, a panel or a cover: clicks stop here
  std::string sprite;
  // How `fillAmount` shows: "horizontal" (a meter filling from the left), "radial" (a
  // clockwise sweep from 12 o'clock, the skill cool-down) or "" (always whole).
  std::string fillMethod;
  // The fill amount as shown: the stored value clamped to 0..1.
  float fill() const { return fillAmount < 0 ? 0 : (fillAmount > 1 ? 1 : fillAmount); }
  void setFill(float amount) { fillAmount = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }
  float fillAmount = 1;  // bound field; read through fill()
};

}  // namespace vel

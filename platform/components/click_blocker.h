// An overlay that keeps controls from being pressed while it is shown: while it is enabled and
// active in the hierarchy, every Button of `blocked` is not interactable; when it is hidden or
// disabled they become interactable again. A lock sign over a level control is one.
#pragma once

#include <vector>

#include "platform/component.h"

namespace vel {

class Button;

class ClickBlocker : public Component {
  VEL_COMPONENT(ClickBlocker)
 public:
  std::vector<Button*> blocked;

  void onActivate() override;
  void onDeactivate() override;

 private:
  void setBlocked(bool on);
};

}  // namespace vel

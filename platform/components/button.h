// A clickable control. Its on-click bindings come from the scene: binding i calls operation
// `operations[i]` on the component of class `components[i]` on object `targets[i]`, with the
// argument `arguments[i]` (empty for none; parsed to the operation's argument kind).
#pragma once

#include <string>
#include <vector>

#include "platform/components/widget.h"

namespace vel {

class Button : public Widget {
  VEL_COMPONENT(Button)
 public:
  bool interactable = true;
  bool back = false;  // closes or leaves its screen: pressed by Esc or the east button
  std::string label;
  std::vector<GameObject*> targets;
  std::vector<std::string> components;
  std::vector<std::string> operations;
  std::vector<std::string> arguments;

  // Clicks as a player would: does nothing (and returns false) unless the button is active in
  // the hierarchy, enabled and interactable; otherwise runs every binding in order.
  bool click();
};

}  // namespace vel

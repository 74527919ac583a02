/*
 * Finds a button by an operation bound to it, wherever it sits in an object's subtree, and reports
 * a click only when it took effect.
 */
#include "app/play/screen_controls.h"

#include <string>

#include "platform/components/button.h"
#include "platform/object.h"

namespace vel::app {

bool shown(const GameObject* o) {
  return o != nullptr && o->activeInHierarchy();
}

// The search does not test visibility, so a button on a hidden object can be returned.
Button* buttonFor(GameObject* root, std::string_view operation) {
  if (root == nullptr) return nullptr;
  if (auto* b = root->get<Button>()) {
    for (const std::string& op : b->operations)
      if (op == operation) return b;
  }
  for (GameObject* c : root->children())
    if (Button* b = buttonFor(c, operation)) return b;
  return nullptr;
}

bool pressControl(Button& b, std::string_view what, std::ostream& out) {
  if (!b.click()) return false;
  out << "pressed: ";
  if (b.label.empty())
    out << what;
  else
    out << b.label;
  out << "\n";
  return true;
}

}  // namespace vel::app

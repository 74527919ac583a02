// What the headless play runs (the front end, the first run, the level) share when they read a
// screen and press its controls the way a player does.
#pragma once

#include <ostream>
#include <string_view>

namespace vel {
class Button;
class GameObject;
}  // namespace vel

namespace vel::app {

// Whether a player sees `o`: it exists and is active in the hierarchy.
bool shown(const GameObject* o);

// The first button in `root`'s subtree (depth first, `root` included) whose bindings call
// `operation`; nullptr when none or when `root` is nullptr.
Button* buttonFor(GameObject* root, std::string_view operation);

// Clicks `b` and, when the click did something, prints "pressed: " with its label (`what` for a
// control without one). Returns whether it did; `b` must not be nullptr.
bool pressControl(Button& b, std::string_view what, std::ostream& out);

}  // namespace vel::app

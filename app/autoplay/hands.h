// What the bot does: only what a player does. It presses controls through the engine's one
// press path (`pressButton`), shared with the window's mouse and focus and the scenario
// runner's `press`, so only controls that are visible, enabled and interactable respond; types into
// input fields, and holds the input axes and keys that the game reads at the start of each frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {
class Button;
class Engine;
class InputField;
}  // namespace vel

namespace vel::autoplay {

class Hands {
 public:
  explicit Hands(Engine& engine) : engine_(engine) {}

  // Clicks the control; false when it cannot be clicked (hidden, disabled, not interactable)
  // or the click did nothing.
  bool press(Button& button);
  void type(InputField& field, const std::string& text);
  void axis(std::string_view name, float value);
  void key(std::string_view name, bool down);
  // Lets go of every axis and key held.
  void release();

  std::uint64_t presses() const { return presses_; }

 private:
  Engine& engine_;
  std::uint64_t presses_ = 0;
};

}  // namespace vel::autoplay

// What the bot does: only what a player does. It presses controls through the engine's one
// press path (`pressButton`), shared with the window's mouse and focus and the scenario
// runner's `press`, so only controls that are visible, enabled and interactable respond; types into
// input fields, and holds the input axes and keys that the game reads at the start of each frame.
// The handicapped bot's hands click a point of the screen instead, as a mouse does: what lies
// there at that moment gets the click.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vel {
class Button;
class Engine;
class InputField;
class UiInteraction;
class UiLayout;
}  // namespace vel

namespace vel::autoplay {

class Hands {
 public:
  explicit Hands(Engine& engine);
  ~Hands();

  // Clicks the control; false when it cannot be clicked (hidden, disabled, not interactable)
  // or the click did nothing.
  bool press(Button& button);
  void type(InputField& field, const std::string& text);
  // A click at a point of the screen laid out as the window lays it out (kScreenWidth x
  // kScreenHeight): the pointer goes down and up there. True when a control was under it.
  bool clickAt(float x, float y);
  // Clicks the field under the point and types `text` (ASCII) into it, key by key.
  void typeAt(float x, float y, std::string_view text);
  void axis(std::string_view name, float value);
  void key(std::string_view name, bool down);
  // Lets go of every axis and key held.
  void release();

  std::uint64_t presses() const { return presses_; }

 private:
  // The screen as it is now, for a click.
  void layOut();
  Engine& engine_;
  std::unique_ptr<UiLayout> layout_;
  std::unique_ptr<UiInteraction> pointer_;
  std::uint64_t presses_ = 0;
};

}  // namespace vel::autoplay

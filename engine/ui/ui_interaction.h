// What a player does with the UI: the pointer hits the topmost control under it, a focus
// moves through the controls of the shown screen with arrows or a D-pad, Enter or the south
// button presses the focused control, Esc or the east button presses the screen's back
// control, and typed characters go to the input field being edited. Every press goes through
// pressButton (engine/ui/ui_press.h).
//
// Call refresh() after each layout update: it forgets controls that left the scene.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/ui_layout.h"

namespace vel {

class Button;
class Engine;
class InputField;

// What lies under a point: a control (a Button or an InputField), or nothing; something that
// blocks the pointer (a dialog's dimming, a disabled button) also gives nothing.
struct UiHit {
  Button* button = nullptr;
  InputField* field = nullptr;
  bool blocked = false;
};

enum class UiDirection : std::uint8_t { Up, Down, Left, Right };

class UiInteraction {
 public:
  explicit UiInteraction(Engine& engine) : engine_(engine) {}

  void refresh(const UiLayout& layout);

  UiHit hit(float x, float y) const;

  // The pointer, in window pixels. A button is pressed when the pointer goes down and comes
  // back up over it; pressing an input field starts editing it.
  void pointerMove(float x, float y);
  void pointerDown(float x, float y);
  void pointerUp(float x, float y);

  // Keyboard and gamepad.
  void navigate(UiDirection d);
  void submit();
  bool back();  // false when the shown screen has no back control (the game may take the key)

  // Text entry into the field being edited: a typed character (a Unicode code point), the
  // backspace key, and ending the edit.
  void typeCodepoint(char32_t c);
  void erase();
  void endEditing() { editing_ = nullptr; }

  // The controls a focus can reach: shown, enabled, interactable buttons not covered at their
  // centre, in draw order. Filled into `out` (cleared first).
  void reachable(std::vector<Button*>& out) const;

  // State for drawing the buttons' looks and the field's caret and selection.
  Button* hovered() const { return hovered_; }
  Button* held() const { return held_; }
  Button* focused() const { return focused_; }
  InputField* editing() const { return editing_; }
  bool selectionAll() const { return selectAll_; }
  // Whether the last input came from keys or a pad (the focus frame is shown then).
  bool keyboardMode() const { return keyboardMode_; }

 private:
  const UiNode* nodeOf(const Button* b) const;
  void press(Button& b);
  Engine& engine_;
  const UiLayout* layout_ = nullptr;
  Button* hovered_ = nullptr;
  Button* held_ = nullptr;
  Button* focused_ = nullptr;
  InputField* editing_ = nullptr;
  bool selectAll_ = false;
  bool keyboardMode_ = false;
  mutable std::vector<Button*> scratch_;
};

}  // namespace vel

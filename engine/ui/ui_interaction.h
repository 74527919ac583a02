// What a player does with the UI: the pointer hits the topmost control under it, a focus
// moves through the controls of the shown screen with arrows or a D-pad, Enter or the south
// button presses the focused control, Esc or the east button presses the screen's back
// control, and typed characters go to the input field being edited. Keys and gamepad buttons
// reach the UI through one call, command(), so both move the same focus. A press on the
// on-screen Joystick and a drag steer it like a thumb stick (stick()). Every press goes through
// pressButton (engine/ui/ui_press.h).
//
// Call refresh() after each layout update: it forgets controls that left the scene.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/ui_layout.h"

namespace vel {

class Button;
class ControllerEvent;
class Engine;
class InputField;
class Joystick;

// What lies under a point: a control (a Button, an InputField, the Joystick or a control held
// down for an action, such as the Sprint control: an object with a ControllerEvent), or
// nothing; something that blocks the pointer (a dialog's dimming, a disabled button) also
// gives nothing.
struct UiHit {
  Button* button = nullptr;
  InputField* field = nullptr;
  Joystick* stick = nullptr;
  bool blocked = false;
  ControllerEvent* hold = nullptr;
};

enum class UiDirection : std::uint8_t { Up, Down, Left, Right };

// What a key or a gamepad button asks of the UI: the arrows or the D-pad, Enter or the south
// button, Esc or the east button.
enum class UiCommand : std::uint8_t { Up, Down, Left, Right, Press, Back };

// The on-screen joystick's deflection: x to the right, y up, at most 1 long.
struct UiStick {
  float x = 0, y = 0;
};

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

  // Keyboard and gamepad. command() is the one entry for both: while a level is played under
  // the UI (`levelUnderUi`), only Back is taken, and only when a back control is reachable, so
  // the arrows, Enter and Esc stay the game's. True when the UI took the command.
  bool command(UiCommand c, bool levelUnderUi);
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

  // The on-screen joystick: held while the pointer that went down on it stays down.
  const Joystick* stickHeld() const { return stickHeld_; }
  UiStick stick() const { return stick_; }
  // The held-down control the pointer went down on and stays down on, or nullptr: its event
  // name is the action held ("Sprint").
  const ControllerEvent* holding() const { return holding_; }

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
  void steer(float x, float y);
  Engine& engine_;
  const UiLayout* layout_ = nullptr;
  Button* hovered_ = nullptr;
  Button* held_ = nullptr;
  Button* focused_ = nullptr;
  InputField* editing_ = nullptr;
  Joystick* stickHeld_ = nullptr;
  ControllerEvent* holding_ = nullptr;
  UiStick stick_;
  bool selectAll_ = false;
  bool keyboardMode_ = false;
  mutable std::vector<Button*> scratch_;
};

}  // namespace vel

/*
 * Carries out presses, typing and held input on the engine; axis and key values go into its input
 * state and stay there until set again or released.
 */
#include "app/autoplay/hands.h"

#include "engine/engine.h"
#include "engine/ui/ui_press.h"
#include "platform/components/button.h"
#include "platform/components/input_field.h"

namespace vel::autoplay {

bool Hands::press(Button& button) {
  if (!button.interactable || !button.isActiveAndEnabled()) return false;
  // Counted before the outcome is known, so a press that does nothing still counts.
  ++presses_;
  return pressButton(engine_, button) == PressOutcome::Clicked;
}

void Hands::type(InputField& field, const std::string& text) {
  if (!field.isActiveAndEnabled()) return;
  engine_.guarded("type", field, [&] { field.type(text); });
}

void Hands::axis(std::string_view name, float value) {
  engine_.inputState().setAxis(name, value);
}

void Hands::key(std::string_view name, bool down) {
  engine_.inputState().setKey(name, down);
}

void Hands::release() {
  for (const char* a : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"}) axis(a, 0);
  key("Attack", false);
}

}  // namespace vel::autoplay

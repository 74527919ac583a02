/*
 * Acts on the game by two routes. press and type work on a component the caller already holds,
 * while clickAt and typeAt lay the screen out afresh and act on whatever lies at a point. Axes and
 * keys go to the engine's input state.
 */
#include "app/autoplay/hands.h"

#include "app/autoplay/eyes.h"
#include "engine/engine.h"
#include "engine/ui/ui_interaction.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_press.h"
#include "platform/components/button.h"
#include "platform/components/input_field.h"

namespace vel::autoplay {

Hands::Hands(Engine& engine)
    : engine_(engine),
      layout_(std::make_unique<UiLayout>()),
      pointer_(std::make_unique<UiInteraction>(engine)) {}

Hands::~Hands() = default;

void Hands::layOut() {
  if (engine_.scene() != nullptr) layout_->update(*engine_.scene(), kScreenWidth, kScreenHeight);
  pointer_->refresh(*layout_);
}

bool Hands::clickAt(float x, float y) {
  if (engine_.scene() == nullptr) return false;
  layOut();
  // Asked before the click, which may itself change what lies there.
  const bool onControl = pointer_->hit(x, y).button != nullptr;
  if (onControl) ++presses_;
  pointer_->pointerDown(x, y);
  pointer_->pointerUp(x, y);
  return onControl;
}

void Hands::typeAt(float x, float y, std::string_view text) {
  if (engine_.scene() == nullptr) return;
  layOut();
  pointer_->pointerDown(x, y);
  pointer_->pointerUp(x, y);
  // A click that opened no field for editing ends here, so no characters are sent.
  if (pointer_->editing() == nullptr) return;
  for (const char c : text) pointer_->typeCodepoint(static_cast<unsigned char>(c));
  pointer_->endEditing();
}

bool Hands::press(Button& button) {
  if (!button.interactable || !button.isActiveAndEnabled()) return false;
  // Counts each try on a live button, even when the press then reports no click.
  ++presses_;
  return pressButton(engine_, button) == PressOutcome::Clicked;
}

void Hands::type(InputField& field, const std::string& text) {
  if (!field.isActiveAndEnabled()) return;
  // Runs the field's own typing through the engine's guard, with the field named as the source.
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
  key("Sprint", false);
}

}  // namespace vel::autoplay

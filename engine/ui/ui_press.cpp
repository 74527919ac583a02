/*
 * Turns one press into a single outcome by testing the hierarchy, the component and its
 * interactable flag in that order, so the first test that fails is the one reported.
 */
#include "engine/ui/ui_press.h"

#include "engine/engine.h"
#include "platform/components/button.h"

namespace vel {

PressOutcome pressButton(Engine& engine, Button& button) {
  if (!button.object().activeInHierarchy()) return PressOutcome::Hidden;
  if (!button.enabled()) return PressOutcome::Disabled;
  if (!button.interactable) return PressOutcome::NotInteractable;
  // Stays false when the guarded call ends before click() returns, so a binding that throws is
  // reported as NoEffect.
  bool clicked = false;
  engine.guarded("press", button, [&] { clicked = button.click(); });
  return clicked ? PressOutcome::Clicked : PressOutcome::NoEffect;
}

const char* describe(PressOutcome outcome) {
  switch (outcome) {
    case PressOutcome::Clicked:
      return "clicked";
    case PressOutcome::Hidden:
      return "not active in the hierarchy";
    case PressOutcome::Disabled:
      return "a disabled Button";
    case PressOutcome::NotInteractable:
      return "not interactable";
    case PressOutcome::NoEffect:
      break;
  }
  return "a click that did nothing";
}

}  // namespace vel

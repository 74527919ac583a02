#include "app/window/ui_input_system.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <utility>

#include "app/window/settings_window.h"
#include "engine/engine.h"
#include "engine/input/key_names.h"
#include "engine/ui/ui_interaction.h"
#include "platform/components/controller_event.h"
#include "platform/log.h"

namespace vel::app {

UiInputSystem::UiInputSystem(WindowEvents& events, WindowFrame& frame,
                             devices::DeviceInput& devices, WindowSettings& settings,
                             Options options,
                             std::function<void(const PlayerSettings&)> settingsChanged)
    : events_(events),
      frame_(frame),
      devices_(devices),
      settings_(settings),
      options_(options),
      settingsChanged_(std::move(settingsChanged)) {}

void UiInputSystem::run(Engine& engine) {
  for (const WindowEvent& e : events_.events()) {
    switch (e.kind) {
      case WindowEvent::Kind::Key:
        key(engine, e);
        break;
      case WindowEvent::Kind::Char:
        if (frame_.ui != nullptr) frame_.ui->typeCodepoint(e.codepoint);
        break;
      case WindowEvent::Kind::Cursor:
        if (frame_.ui != nullptr) {
          float x = 0, y = 0;
          pointer(e, x, y);
          frame_.ui->pointerMove(x, y);
        }
        break;
      case WindowEvent::Kind::MouseButton:
        mouseButton(e);
        break;
      case WindowEvent::Kind::FocusLost:
        focusLost_ = true;
        break;
    }
  }
  events_.clear();
  for (const std::string& m : messages_) log(m, LogLevel::Info);
  messages_.clear();
  if (settings_.takeChange(engine, messages_)) settingsChanged_(engine.playerSettings().values);
  if (UiInteraction* ui = frame_.ui) {
    padUi_.apply(devices_, *ui, !frame_.uiOwnsKeys);
    devices_.setTouchStick(ui->stick().x, ui->stick().y, ui->stickHeld() != nullptr);
    devices_.setTouchHold(ui->holding() != nullptr ? ui->holding()->eventName : std::string());
  }
  if (options_.botPlays) devices_.poll();
  controls_.apply(devices_, engine);
  if (focusLost_) {
    focusLost_ = false;
    if (!options_.fixedFrames) controls_.focusLost(engine);
  }
}

void UiInputSystem::pointer(const WindowEvent& e, float& x, float& y) const {
  x = static_cast<float>(e.x) * frame_.pixelsPerPoint;
  y = static_cast<float>(e.y) * frame_.pixelsPerPoint;
}

void UiInputSystem::key(Engine& engine, const WindowEvent& e) {
  if (e.action != GLFW_PRESS && e.action != GLFW_REPEAT) return;
  // A key rebinding of the settings panel takes the next key, whatever it would do.
  if (WindowSettings::awaitingKey(engine)) {
    if (e.action == GLFW_PRESS) settings_.takeKey(engine, devices::keyName(e.code), messages_);
    return;
  }
  if (frame_.ui != nullptr && uiKey(e.code)) {
    devices_.swallow(e.code);  // the game does not see it down too
    return;
  }
  if (e.action != GLFW_PRESS) return;
  devices_.noteDown(e.code);
  if (e.code == GLFW_KEY_F3) frame_.overlay = !frame_.overlay;
  if (e.code == GLFW_KEY_F12) frame_.screenshotAsked = true;
}

// Keys the UI takes first: the arrows and Enter while it owns the keys, Esc when the shown
// screen has a back control, Backspace while a field is edited. The rest go to the game. The
// gamepad's D-pad, south and east buttons take the same path (PadUi).
bool UiInputSystem::uiKey(int key) {
  UiInteraction& ui = *frame_.ui;
  if (ui.editing() != nullptr && key == GLFW_KEY_BACKSPACE) {
    ui.erase();
    return true;
  }
  UiCommand c{};
  switch (key) {
    case GLFW_KEY_UP:
      c = UiCommand::Up;
      break;
    case GLFW_KEY_DOWN:
      c = UiCommand::Down;
      break;
    case GLFW_KEY_LEFT:
      c = UiCommand::Left;
      break;
    case GLFW_KEY_RIGHT:
      c = UiCommand::Right;
      break;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
      c = UiCommand::Press;
      break;
    case GLFW_KEY_ESCAPE:
      c = UiCommand::Back;
      break;
    default:
      return ui.editing() != nullptr;  // typing is not playing
  }
  return ui.command(c, !frame_.uiOwnsKeys);
}

// The left button goes to the UI first: a press on a control (or on a dialog's dimming) is a
// click, not an attack.
void UiInputSystem::mouseButton(const WindowEvent& e) {
  const int code = -2 - e.code;  // the devices' code of a mouse button
  if (frame_.ui != nullptr && e.code == GLFW_MOUSE_BUTTON_LEFT) {
    UiInteraction& ui = *frame_.ui;
    float x = 0, y = 0;
    pointer(e, x, y);
    const UiHit hit = ui.hit(x, y);
    const bool onUi = hit.button != nullptr || hit.field != nullptr || hit.stick != nullptr ||
                      hit.hold != nullptr || hit.blocked;
    if (e.action == GLFW_PRESS) ui.pointerDown(x, y);
    if (e.action == GLFW_RELEASE) ui.pointerUp(x, y);
    if (onUi) {
      // Held on a control or the joystick, the button is not the game's attack.
      if (e.action == GLFW_PRESS) devices_.swallow(code);
      return;
    }
  }
  if (e.action == GLFW_PRESS) devices_.noteDown(code);
}

}  // namespace vel::app

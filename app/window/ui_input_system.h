// The window's input, run in the input phase of each step: the queued window events go to the
// UI interaction (clicks, the keyboard focus, typing), the settings panel's key rebinding and
// the devices; then the gamepad moves the UI's focus, the game's controls are pressed and a
// settings change reaches the sound, the bindings and the display. So a press from the mouse,
// the keys or a pad runs at the same point of a step as the bot's.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/controls.h"
#include "app/window/window_events.h"
#include "app/window/window_frame.h"
#include "engine/engine_system.h"

namespace vel {
struct PlayerSettings;
}

namespace vel::app {

class WindowSettings;

class UiInputSystem : public EngineSystem {
 public:
  struct Options {
    bool botPlays = false;     // --autoplay: the devices are not the engine's input service
    bool fixedFrames = false;  // --frames: nobody at the keys
  };
  // `settingsChanged` applies what the panel changed to what the window holds.
  UiInputSystem(WindowEvents& events, WindowFrame& frame, devices::DeviceInput& devices,
                WindowSettings& settings, Options options,
                std::function<void(const PlayerSettings&)> settingsChanged);
  std::string_view name() const override { return "ui input"; }
  SystemPhase phase() const override { return SystemPhase::Input; }
  void run(Engine& engine) override;

 private:
  void key(Engine& engine, const WindowEvent& e);
  bool uiKey(int key);
  void mouseButton(const WindowEvent& e);
  void pointer(const WindowEvent& e, float& x, float& y) const;

  WindowEvents& events_;
  WindowFrame& frame_;
  devices::DeviceInput& devices_;
  WindowSettings& settings_;
  Options options_;
  std::function<void(const PlayerSettings&)> settingsChanged_;
  GameControls controls_;
  PadUi padUi_;
  std::vector<std::string> messages_;  // from a key rebound, logged with the next step
  bool focusLost_ = false;
};

}  // namespace vel::app

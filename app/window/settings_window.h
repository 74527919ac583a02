// The player's settings in a running window: loads them into the engine's state for the
// settings panel, notices each change the panel makes, saves settings.toml, and takes the key
// a rebinding waits for (written to input.toml). What a change does to the window itself
// (the mixer, the devices, fullscreen, vsync, the UI) is applied by the window loop from the
// values, through the functions below that need no window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/input/input_bindings.h"
#include "engine/settings/player_settings.h"

namespace vel {
class Engine;
}

namespace vel::app {

// The bindings the devices use: the file's, with the player's look sensitivity and inversion.
devices::Bindings lookBindings(const devices::Bindings& file, const PlayerSettings& s);
audio::MixerVolumes mixerVolumes(const PlayerSettings& s);

class WindowSettings {
 public:
  WindowSettings(std::filesystem::path settingsFile, std::filesystem::path bindingsFile,
                 devices::Bindings bindings);

  // Puts `values` and the bindings' first keys into the engine's state for the panel.
  void start(Engine& engine, const PlayerSettings& values);
  // True once per change of the engine's state since the last call (a value or a key); a
  // change of the values is saved to the settings file (a failure goes to `messages`).
  bool takeChange(Engine& engine, std::vector<std::string>& messages);
  // Whether a rebinding waits for its key.
  static bool awaitingKey(Engine& engine);
  // The key (a bindings key name) pressed while a rebinding waits: it becomes the action's
  // first key and input.toml is rewritten. "Escape" cancels. False when the key has no name.
  bool takeKey(Engine& engine, const std::string& key, std::vector<std::string>& messages);

  const devices::Bindings& bindings() const { return bindings_; }

 private:
  void showKeys(Engine& engine) const;
  std::filesystem::path settingsFile_, bindingsFile_;
  devices::Bindings bindings_;
  PlayerSettings saved_;
  std::uint32_t seen_ = 0;
};

}  // namespace vel::app

/*
 * Keeps the engine's settings state, the two files on disk and the running window in step. start
 * fills the state and must come before the first takeChange, which compares the state's revision
 * with seen_ and its values with saved_. takeKey changes bindings_ and marks the state as changed,
 * so the next takeChange tells the window loop to hand the new bindings to the devices.
 */
#include "app/window/settings_window.h"

#include <utility>

#include "app/window/settings_file.h"
#include "engine/engine.h"

namespace vel::app {

devices::Bindings lookBindings(const devices::Bindings& file, const PlayerSettings& s) {
  devices::Bindings b = file;
  // Works on a copy, so repeated calls with the file's bindings do not pile up: a file value of 2
  // and a player value of 0.5 give 1 each time.
  b.mouseSensitivity = file.mouseSensitivity * s.mouseSensitivity;
  // Two inversions cancel out: the result is inverted only when exactly one of the flags is set.
  b.invertMouseY = file.invertMouseY != s.invertLook;
  return b;
}

audio::MixerVolumes mixerVolumes(const PlayerSettings& s) {
  return {s.musicVolume, s.effectsVolume};
}

WindowSettings::WindowSettings(std::filesystem::path settingsFile,
                               std::filesystem::path bindingsFile, devices::Bindings bindings)
    : settingsFile_(std::move(settingsFile)),
      bindingsFile_(std::move(bindingsFile)),
      bindings_(std::move(bindings)) {}

void WindowSettings::start(Engine& engine, const PlayerSettings& values) {
  PlayerSettingsState& s = engine.playerSettings();
  s.values = clamped(values);
  s.rebinding.clear();
  saved_ = s.values;
  showKeys(engine);
  s.changed();
  // Read after changed(), so that takeChange does not report the values just loaded as a change by
  // the player.
  seen_ = s.revision;
}

void WindowSettings::showKeys(Engine& engine) const {
  auto& keys = engine.playerSettings().keys;
  keys.clear();
  for (const auto& [action, names] : bindings_.keys)
    keys[action] = names.empty() ? std::string() : names.front();
}

bool WindowSettings::takeChange(Engine& engine, std::vector<std::string>& messages) {
  PlayerSettingsState& s = engine.playerSettings();
  if (s.revision == seen_) return false;
  seen_ = s.revision;
  s.values = clamped(s.values);
  // A new key also raises the revision but leaves the values equal, so nothing is written for it.
  // After a failed save saved_ keeps the old values, and the next change tries again.
  if (!(s.values == saved_)) {
    std::string error;
    if (saveSettings(settingsFile_, s.values, error))
      saved_ = s.values;
    else
      messages.push_back("settings: " + error);
  }
  return true;
}

bool WindowSettings::awaitingKey(Engine& engine) {
  return !engine.playerSettings().rebinding.empty();
}

bool WindowSettings::takeKey(Engine& engine, const std::string& key,
                             std::vector<std::string>& messages) {
  PlayerSettingsState& s = engine.playerSettings();
  if (s.rebinding.empty() || key.empty()) return false;
  // Ends the wait before anything can fail, so a cancelled or refused key does not leave the panel
  // waiting.
  const std::string action = std::exchange(s.rebinding, std::string());
  s.changed();
  if (key == "Escape") return true;  // Esc is the UI's back key: it cancels
  if (!devices::rebindKey(bindings_, action, key)) {
    messages.push_back("input: cannot bind " + key + " to \"" + action + "\"");
    return true;
  }
  std::string error;
  if (devices::saveBindings(bindingsFile_, bindings_, error))
    messages.push_back("input: " + action + " is now on " + key + " (" + bindingsFile_.string() +
                       ")");
  else
    messages.push_back("input: " + error + "; the new key holds until the window closes");
  showKeys(engine);
  return true;
}

}  // namespace vel::app

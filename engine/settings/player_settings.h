// The player's own settings of the window (music and effects volume, fullscreen, vsync, mouse
// sensitivity, inverted look, the steering, UI scale, high-contrast text) and what the settings
// panel shows while a run is going. The window keeps them in settings.toml
// (app/window/settings_file.h); headless runs never read that file and see the defaults, except
// that play, scenario and autoplay steer by turning in place (headlessSettings()). The game's
// own profile keys ("Quality", "Sound") stay in the profile.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vel {

struct SettingRange {
  float min, max, step;
  float clamp(float v) const { return v < min ? min : (v > max ? max : v); }
};

inline constexpr SettingRange kVolumeRange{0.0f, 1.0f, 0.1f};
inline constexpr SettingRange kSensitivityRange{0.25f, 4.0f, 0.25f};
inline constexpr SettingRange kUiScaleRange{0.75f, 2.0f, 0.25f};

struct PlayerSettings {
  float musicVolume = 0.8f;    // the menu music
  float effectsVolume = 1.0f;  // every other sound
  bool fullscreen = false;
  bool vsync = true;
  float mouseSensitivity = 1.0f;  // times the bindings' own per-pixel sensitivity
  bool invertLook = false;
  // The animal turns on the spot with left/right and walks along its facing with up/down,
  // instead of going where the move input points relative to the view.
  bool turnSteering = false;
  float uiScale = 1.0f;
  bool highContrast = false;

  bool operator==(const PlayerSettings&) const = default;
};

// What the headless commands (play, scenario, autoplay) run with: the defaults, steering by
// turning in place, the steering their bot and scripts were made for.
PlayerSettings headlessSettings();

// `s` with every number inside its range (a NaN becomes the default).
PlayerSettings clamped(PlayerSettings s);

// One step of `range` up (+1) or down (-1) from `value`, on the range's grid and inside it.
float stepped(float value, const SettingRange& range, int direction);

// The settings as the running game sees them: the values, the first key of each rebindable
// action (the window fills them in from its bindings) and the action waiting for its new key.
// Every change bumps `revision`, so the window and the panel notice it.
struct PlayerSettingsState {
  PlayerSettings values;
  std::map<std::string, std::string, std::less<>> keys;  // action -> its first key's name
  std::string rebinding;                                 // empty: no key is awaited
  std::uint32_t revision = 0;
  void changed() { ++revision; }
};

}  // namespace vel

#include "engine/settings/player_settings.h"

#include <cmath>

namespace vel {

namespace {

float inRange(float v, float fallback, const SettingRange& r) {
  return std::isnan(v) ? fallback : r.clamp(v);
}

}  // namespace

PlayerSettings headlessSettings() {
  PlayerSettings s;
  s.turnSteering = true;
  return s;
}

PlayerSettings clamped(PlayerSettings s) {
  const PlayerSettings d;
  s.musicVolume = inRange(s.musicVolume, d.musicVolume, kVolumeRange);
  s.effectsVolume = inRange(s.effectsVolume, d.effectsVolume, kVolumeRange);
  s.mouseSensitivity = inRange(s.mouseSensitivity, d.mouseSensitivity, kSensitivityRange);
  s.uiScale = inRange(s.uiScale, d.uiScale, kUiScaleRange);
  return s;
}

float stepped(float value, const SettingRange& range, int direction) {
  // Snap to the grid first, so a value read from a file between two steps moves to a step.
  const float steps = std::round((range.clamp(value) - range.min) / range.step);
  const float next = steps + static_cast<float>(direction > 0 ? 1 : (direction < 0 ? -1 : 0));
  // Rounded to a thousandth, so ten steps of 0.1 give the same 1.0 a file says.
  return range.clamp(std::round((range.min + next * range.step) * 1000) / 1000);
}

}  // namespace vel

// The settings panel's controls: each operation changes one of the player's settings
// (engine/settings/player_settings.h) at once, and the panel shows the values. Scene data wires
// the panel's buttons to the operations like any other control:
//   MusicVolume, EffectsVolume, MouseSensitivity, UiScale (argument +1 or -1: one step),
//   Fullscreen, Vsync, InvertLook, TurnSteering, HighContrast (toggles),
//   Rebind (argument: an action of the bindings, "Forward"): the next key pressed becomes the
//   action's key; pressing it again, or Esc, cancels.
// A toggle's or a rebind's own button shows its value after its label's text up to ": "
// ("Fullscreen: Off", "Move up: W"); the volumes, the sensitivity and the UI scale show theirs in
// the texts and bars the fields name. The window applies and saves every change.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"

namespace vel {

class Button;
class Image;
class Text;

class SettingsMenu : public Component {
  VEL_COMPONENT(SettingsMenu)
 public:
  Text* musicText = nullptr;
  Image* musicBar = nullptr;
  Text* effectsText = nullptr;
  Image* effectsBar = nullptr;
  Text* sensitivityText = nullptr;
  Text* uiScaleText = nullptr;

  void MusicVolume(std::int32_t direction);
  void EffectsVolume(std::int32_t direction);
  void MouseSensitivity(std::int32_t direction);
  void UiScale(std::int32_t direction);
  void Fullscreen();
  void Vsync();
  void InvertLook();
  void TurnSteering();
  void HighContrast();
  void Rebind(std::string action);

  void onActivate() override;
  void onUpdate() override;
  void onDeactivate() override;

 private:
  void refresh();
  void labelButtons(GameObject& o);
  std::string valueOf(const Button& b, std::size_t binding) const;
  std::uint32_t shown_ = UINT32_MAX;
};

}  // namespace vel

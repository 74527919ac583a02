/*
 * Changes the player's settings from panel buttons and writes the current values back into the
 * panel's texts, bars and button labels. The operations touch no widget: they edit the
 * PlayerSettingsState of the current engine and call its changed(). onUpdate compares that state's
 * revision with shown_ and calls refresh() when they differ. refresh() fills the wired widgets,
 * then labelButtons walks the panel's objects and asks valueOf what each button should show.
 */
#include "engine/components/settings_menu.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/engine.h"
#include "platform/components/button.h"
#include "platform/components/image.h"
#include "platform/components/text.h"
#include "platform/object.h"

namespace vel {

namespace {

PlayerSettingsState& state() {
  return Engine::current().playerSettings();
}

// The member pointer picks the setting, so one body serves all four stepped values. changed() runs
// on each call, even if stepped() returns the value it was given.
void step(float PlayerSettings::*value, const SettingRange& range, std::int32_t direction) {
  PlayerSettingsState& s = state();
  s.values.*value = stepped(s.values.*value, range, direction);
  s.changed();
}

void toggle(bool PlayerSettings::*value) {
  PlayerSettingsState& s = state();
  s.values.*value = !(s.values.*value);
  s.changed();
}

// std::round takes halves away from zero before formatting, which alone would take ties to even:
// 0.125 gives 12.5, then "13 %" rather than "12 %".
std::string percent(float v) {
  return fmt::format("{:.0f} %", std::round(v * 100));
}

const char* onOff(bool v) {
  return v ? "On" : "Off";
}

}  // namespace

const ClassBinding& SettingsMenu::bindings() {
  using S = SettingsMenu;
  static const ClassBinding table = BindingBuilder<S>("SettingsMenu")
                                        .field("musicText", &S::musicText)
                                        .field("musicBar", &S::musicBar)
                                        .field("effectsText", &S::effectsText)
                                        .field("effectsBar", &S::effectsBar)
                                        .field("sensitivityText", &S::sensitivityText)
                                        .field("uiScaleText", &S::uiScaleText)
                                        .op("MusicVolume", &S::MusicVolume)
                                        .op("EffectsVolume", &S::EffectsVolume)
                                        .op("MouseSensitivity", &S::MouseSensitivity)
                                        .op("UiScale", &S::UiScale)
                                        .op("Fullscreen", &S::Fullscreen)
                                        .op("Vsync", &S::Vsync)
                                        .op("InvertLook", &S::InvertLook)
                                        .op("TurnSteering", &S::TurnSteering)
                                        .op("HighContrast", &S::HighContrast)
                                        .op("Rebind", &S::Rebind)
                                        .build();
  return table;
}

void SettingsMenu::MusicVolume(std::int32_t direction) {
  step(&PlayerSettings::musicVolume, kVolumeRange, direction);
}
void SettingsMenu::EffectsVolume(std::int32_t direction) {
  step(&PlayerSettings::effectsVolume, kVolumeRange, direction);
}
void SettingsMenu::MouseSensitivity(std::int32_t direction) {
  step(&PlayerSettings::mouseSensitivity, kSensitivityRange, direction);
}
void SettingsMenu::UiScale(std::int32_t direction) {
  step(&PlayerSettings::uiScale, kUiScaleRange, direction);
}
void SettingsMenu::Fullscreen() {
  toggle(&PlayerSettings::fullscreen);
}
void SettingsMenu::Vsync() {
  toggle(&PlayerSettings::vsync);
}
void SettingsMenu::InvertLook() {
  toggle(&PlayerSettings::invertLook);
}
void SettingsMenu::TurnSteering() {
  toggle(&PlayerSettings::turnSteering);
}
void SettingsMenu::HighContrast() {
  toggle(&PlayerSettings::highContrast);
}

// Only one action can await a key, because rebinding is a single string and empty means none.
// While "Forward" is awaited, a second Rebind("Forward") clears it, and another action's name
// replaces it.
void SettingsMenu::Rebind(std::string action) {
  PlayerSettingsState& s = state();
  s.rebinding = s.rebinding == action ? std::string() : std::move(action);
  s.changed();
}

// Refreshes without comparing revisions, so the panel does not wait for its next update to be
// current.
void SettingsMenu::onActivate() {
  refresh();
}

void SettingsMenu::onUpdate() {
  if (state().revision != shown_) refresh();
}

// Leaving the panel drops a key still awaited, so a later key press is not taken for it.
void SettingsMenu::onDeactivate() {
  // state() dereferences the current engine, so this check has to come first.
  if (!Engine::hasCurrent()) return;
  PlayerSettingsState& s = state();
  // With no key awaited nothing changes, so changed() is not called.
  if (s.rebinding.empty()) return;
  s.rebinding.clear();
  s.changed();
}

void SettingsMenu::refresh() {
  const PlayerSettingsState& s = state();
  // Recorded before the widgets are filled; without it onUpdate would refresh again on every
  // update.
  shown_ = s.revision;
  const PlayerSettings& v = s.values;
  if (musicText) musicText->setText(percent(v.musicVolume));
  if (musicBar) musicBar->setFill(v.musicVolume);
  if (effectsText) effectsText->setText(percent(v.effectsVolume));
  if (effectsBar) effectsBar->setFill(v.effectsVolume);
  if (sensitivityText) sensitivityText->setText(percent(v.mouseSensitivity));
  if (uiScaleText) uiScaleText->setText(percent(v.uiScale));
  labelButtons(object());
}

void SettingsMenu::labelButtons(GameObject& o) {
  if (auto* b = o.get<Button>()) {
    for (std::size_t i = 0; i < b->operations.size(); ++i) {
      // The lists are matched by index and may be shorter than operations. Only a binding aimed at
      // this menu's own object counts, so other menus' buttons keep their labels.
      if (i >= b->targets.size() || b->targets[i] != &object()) continue;
      if (i >= b->components.size() || b->components[i] != "SettingsMenu") continue;
      const std::string value = valueOf(*b, i);
      // The volume, sensitivity and scale operations have no button value; the search goes on to
      // the button's next binding.
      if (value.empty()) continue;
      // Text from the first ": " on is replaced: in "Fullscreen: Off" it is at 10, leaving
      // "Fullscreen". Without one, find gives npos and substr keeps the whole label.
      const std::size_t colon = b->label.find(": ");
      b->label = b->label.substr(0, colon) + ": " + value;
      break;
    }
  }
  for (GameObject* c : o.children())
    if (c != nullptr && !c->destroyed()) labelButtons(*c);
}

// The names compared here must match those in bindings(). A new toggle needs a line here too, or
// its button shows no value.
std::string SettingsMenu::valueOf(const Button& b, std::size_t binding) const {
  const PlayerSettingsState& s = state();
  const std::string& op = b.operations[binding];
  if (op == "Fullscreen") return onOff(s.values.fullscreen);
  if (op == "Vsync") return onOff(s.values.vsync);
  if (op == "InvertLook") return onOff(s.values.invertLook);
  if (op == "TurnSteering") return onOff(s.values.turnSteering);
  if (op == "HighContrast") return onOff(s.values.highContrast);
  if (op != "Rebind" || binding >= b.arguments.size()) return {};
  const std::string& action = b.arguments[binding];
  // Tested before the key lookup, so an awaited action shows the prompt instead of its present
  // key.
  if (s.rebinding == action) return "press a key";
  auto it = s.keys.find(action);
  return it != s.keys.end() ? it->second : std::string("-");
}

}  // namespace vel

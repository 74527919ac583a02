/*
 * Turns device actions, gamepad buttons and look movement into button presses, UI commands and
 * camera turns. Actions go through the kActions table to pressControl(), which searches the
 * scene's buttons for a bound operation. Gamepad buttons go to the UI instead, and one the UI
 * accepts is swallowed in the devices.
 */
#include "app/window/controls.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/ui/ui_interaction.h"
#include "engine/ui/ui_press.h"
#include "platform/components/button.h"
#include "platform/components/orbit_camera.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace vel::app {

namespace {

// Action -> the operations of the game's controls it presses, tried in order.
struct ActionControls {
  const char* action;
  // Unused slots are null, and apply() skips them.
  std::array<const char*, 4> operations;
  // Empty matches a button whatever its argument. Skill1 passes "0", so it presses only a
  // SkillBtnClicked button bound with "0".
  const char* argument;
};
constexpr std::array<ActionControls, 8> kActions{{
    {"Pause", {"PauseBtnClicked", "ResumeBtnClicked"}, ""},
    {"Pick", {"PickBtnClicked"}, ""},
    {"Confirm", {"skip", "ObjectiveOkBtnClicked", "NextBtnClicked", "RestartBtnClicked"}, ""},
    {"Skill1", {"SkillBtnClicked"}, "0"},
    {"Skill2", {"SkillBtnClicked"}, "1"},
    {"Skill3", {"SkillBtnClicked"}, "2"},
    {"Skill4", {"SkillBtnClicked"}, "3"},
    {"Skill5", {"SkillBtnClicked"}, "4"},
}};

}  // namespace

bool pressControl(Engine& engine, std::string_view operation, std::string_view argument) {
  if (engine.scene() == nullptr) return false;
  for (Component* c : engine.scene()->componentsOf(Button::bindings())) {
    auto* b = static_cast<Button*>(c);
    if (!b->isActiveAndEnabled() || !b->interactable) continue;
    for (std::size_t i = 0; i < b->operations.size(); ++i) {
      if (b->operations[i] != operation) continue;
      // The arguments list may be shorter than the operations list; a missing entry counts as
      // empty.
      const std::string_view arg = i < b->arguments.size() ? std::string_view(b->arguments[i]) : "";
      if (!argument.empty() && arg != argument) continue;
      // A press that does not end in Clicked lets the search go on to the next match.
      if (pressButton(engine, *b) == PressOutcome::Clicked) return true;
    }
  }
  return false;
}

void GameControls::apply(devices::DeviceInput& devices, Engine& engine) {
  if (engine.scene() == nullptr) return;

  for (const ActionControls& a : kActions) {
    if (!devices.takePressed(a.action)) continue;
    // Stops at the first operation that clicks. Without that, one Pause press could click the
    // pause button and then the resume button it brings up.
    for (const char* op : a.operations)
      if (op != nullptr && pressControl(engine, op, a.argument)) break;
  }
}

void PadUi::apply(devices::DeviceInput& devices, UiInteraction& ui, bool levelUnderUi) {
  struct PadCommand {
    int button;
    UiCommand command;
  };
  static constexpr PadCommand kCommands[] = {
      {GLFW_GAMEPAD_BUTTON_DPAD_UP, UiCommand::Up},
      {GLFW_GAMEPAD_BUTTON_DPAD_DOWN, UiCommand::Down},
      {GLFW_GAMEPAD_BUTTON_DPAD_LEFT, UiCommand::Left},
      {GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, UiCommand::Right},
      {GLFW_GAMEPAD_BUTTON_A, UiCommand::Press},  // south
      {GLFW_GAMEPAD_BUTTON_B, UiCommand::Back},   // east
  };
  GLFWgamepadstate pad{};
  const bool havePad = devices::readFirstGamepad(pad);
  unsigned down = 0;
  if (havePad)
    for (int b = 0; b <= GLFW_GAMEPAD_BUTTON_LAST; ++b)
      if (pad.buttons[b] == GLFW_PRESS) down |= 1u << b;
  // Only a change from up to down sends a command: with A (bit 0) held, down is 1 and was_ is 0 on
  // the first frame, then both are 1 and nothing is sent.
  for (const PadCommand& c : kCommands) {
    const unsigned bit = 1u << c.button;
    if ((down & bit) != 0 && (was_ & bit) == 0 && ui.command(c.command, levelUnderUi))
      devices.swallowPad(c.button);
  }
  // Stored for every button, taken or not, so a held button the UI refused is not offered again
  // until it is released. With no gamepad this clears all bits.
  was_ = down;
}

void GameControls::focusLost(Engine& engine) {
  // Presses the pause operation directly, since the Pause action would fall back to resuming a
  // level that is already paused.
  pressControl(engine, "PauseBtnClicked");
}

void GameControls::steerCamera(devices::DeviceInput& devices, Engine& engine) {
  if (engine.scene() == nullptr) return;
  auto* orbit = scene::find<OrbitCamera>();
  if (orbit == nullptr || !orbit->isActiveAndEnabled()) return;
  float dx = 0, dy = 0;
  devices.takeLook(dx, dy);
  orbit->orbit(dx, dy);
}

}  // namespace vel::app

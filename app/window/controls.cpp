/*
 * Turns device actions, gamepad buttons and look axes into presses of on-screen buttons, UI
 * commands and camera angles. The actions in kActions and a loss of focus both end in
 * pressControl, which searches the scene's buttons for a bound operation. The window loop runs
 * PadUi::apply before GameControls::apply, so a button the UI has swallowed is withheld before the
 * actions are read.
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
#include "platform/components/controller_event.h"
#include "platform/components/orbit_camera.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace vel::app {

namespace {

// Action -> the operations of the game's controls it presses, tried in order.
struct ActionControls {
  const char* action;
  // Unfilled places are nullptr and get skipped. The first operation that yields a click ends the
  // search, so one Pause key pauses when the pause button can be pressed and otherwise tries to
  // resume.
  std::array<const char*, 4> operations;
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

// fmod keeps the sign of its input, so a negative rest is lifted by a full turn: -30 becomes 330,
// and 750 becomes 30.
float wrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  return d < 0 ? d + 360.0f : d;
}

}  // namespace

bool pressControl(Engine& engine, std::string_view operation, std::string_view argument) {
  if (engine.scene() == nullptr) return false;
  for (Component* c : engine.scene()->componentsOf(Button::bindings())) {
    auto* b = static_cast<Button*>(c);
    if (!b->isActiveAndEnabled() || !b->interactable) continue;
    for (std::size_t i = 0; i < b->operations.size(); ++i) {
      if (b->operations[i] != operation) continue;
      // The arguments list may be shorter than the operations; a missing entry counts as empty and
      // so cannot match a specific argument such as "2".
      const std::string_view arg = i < b->arguments.size() ? std::string_view(b->arguments[i]) : "";
      if (!argument.empty() && arg != argument) continue;
      // Another outcome does not end the search: a later button bound to the same operation may
      // still take the press.
      if (pressButton(engine, *b) == PressOutcome::Clicked) return true;
    }
  }
  return false;
}

void GameControls::apply(devices::DeviceInput& devices, Engine& engine) {
  if (engine.scene() == nullptr) return;

  const bool sprint = devices.held("Sprint");
  // Raised only on a change: true when sprint goes down, false when it is let go. Without a scene
  // the early return leaves sprinting_ alone, so the change is still raised once there is one.
  if (sprint != sprinting_) {
    sprinting_ = sprint;
    for (Component* c : engine.scene()->componentsOf(ControllerEvent::bindings())) {
      auto* e = static_cast<ControllerEvent*>(c);
      if (e->eventName == "Sprint" && e->isActiveAndEnabled()) e->raise(sprint);
    }
  }
  for (const ActionControls& a : kActions) {
    if (!devices.takePressed(a.action)) continue;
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
  bool havePad = false;
  for (int j = GLFW_JOYSTICK_1; j <= GLFW_JOYSTICK_LAST && !havePad; ++j)
    havePad = glfwJoystickIsGamepad(j) && glfwGetGamepadState(j, &pad);
  unsigned down = 0;
  if (havePad)
    for (int b = 0; b <= GLFW_GAMEPAD_BUTTON_LAST; ++b)
      if (pad.buttons[b] == GLFW_PRESS) down |= 1u << b;
  for (const PadCommand& c : kCommands) {
    const unsigned bit = 1u << c.button;
    // Acts on the press alone: with button bit 0 held, down is 1 and was_ 0 in the first frame,
    // then both are 1 and nothing is sent.
    if ((down & bit) != 0 && (was_ & bit) == 0 && ui.command(c.command, levelUnderUi))
      devices.swallowPad(c.button);
  }
  was_ = down;
}

void GameControls::focusLost(Engine& engine) {
  // Unlike the Pause action this never tries the resume control, so losing focus cannot resume a
  // paused level.
  pressControl(engine, "PauseBtnClicked");
}

void GameControls::steerCamera(devices::DeviceInput& devices, Engine& engine, float dt) {
  if (engine.scene() == nullptr) return;
  auto* orbit = scene::find<OrbitCamera>();
  if (orbit == nullptr || !orbit->isActiveAndEnabled()) return;
  float dx = 0, dy = 0;
  devices.takeLook(dx, dy);
  const bool looking = std::abs(dx) + std::abs(dy) > 0;
  orbit->horizontalAxis = wrapDegrees(orbit->horizontalAxis + dx);
  orbit->verticalAxis = std::clamp(orbit->verticalAxis + dy, 5.0f, 70.0f);
  // While the animal moves and nobody looks around, the view swings in behind it.
  GameObject* target = orbit->target;
  if (target == nullptr || target->destroyed() || looking || dt <= 0) return;
  if (std::abs(devices.axis("Vertical")) < 0.1f && std::abs(devices.axis("Horizontal")) < 0.1f)
    return;
  const float heading = wrapDegrees(target->rotation().euler().y);
  // Takes the shorter way round: heading 350 and axis 10 give 340, which becomes -20. With dt 1/60
  // the factor is 0.05, so the axis moves by -1 to 9.
  float diff = wrapDegrees(heading - orbit->horizontalAxis);
  if (diff > 180) diff -= 360;
  orbit->horizontalAxis = wrapDegrees(orbit->horizontalAxis + diff * std::min(1.0f, dt * 3.0f));
}

}  // namespace vel::app

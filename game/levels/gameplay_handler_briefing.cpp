// The level controller's briefing confirmation with each level's first objective, and the
// opening screen's skip control.
#include "game/play/gameplay_handler_helpers.h"
#include "game/play/gameplay_handler_script.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace {

// An allied tiger joins: its controller drives it, its child 9 shows, the minimap marks it.
void wakeAlly(vel::GameObject* tiger) {
  if (tiger == nullptr) return;
  gameplay::enableController(tiger, true);
  vel::show(vel::childAt(tiger, {9}));
  gameplay::enableMarker(tiger);
}

}  // namespace

void GameplayHandlerScript::ObjectiveOkBtnClicked() {
  vel::log("Objective");
  timerIsRunning = true;
  vel::hide(ObjectiveDialog);
  vel::show(GameplayButtons);
  isGameStart = true;

  if (curentLevel >= 4) {
    vel::hide(cam2);
    vel::show(cam1);
  } else {
    vel::show(cam2);
  }
  applyBriefingSteps();
}

void GameplayHandlerScript::applyBriefingSteps() {
  // Reveals the first target: its marker and its child 4.
  auto firstTarget = [this] {
    vel::show(levelChild({1, 0, 0, 4}));
    gameplay::enableMarker(levelChild({1, 0, 0}));
  };

  switch (curentLevel) {
    case 1:
      vel::hide(levelChild({0}));
      firstTarget();
      break;
    case 2:
      vel::hide(levelChild({0}));
      vel::show(levelChild({1}));
      wakeAlly(vel::elementAt(tigers, 0, "GameplayHandlerScript.tigers"));
      wakeAlly(vel::elementAt(tigers, 1, "GameplayHandlerScript.tigers"));
      break;
    case 3:
      vel::hide(levelChild({0}));
      vel::show(levelChild({1}));
      gameplay::enableMarker(level3tiger);
      if (level3tiger) vel::show(vel::childAt(level3tiger, {3}));
      vel::show(levelChild({5, 0, 1}));
      break;
    case 4:
      vel::hide(levelChild({0}));
      vel::show(levelChild({1}));
      wakeAlly(vel::elementAt(Tiger4, 0, "GameplayHandlerScript.Tiger4"));
      wakeAlly(vel::elementAt(Tiger4, 1, "GameplayHandlerScript.Tiger4"));
      firstTarget();
      vel::show(levelChild({2}));
      break;
    case 5:
    case 10:
    case 11:
      vel::hide(levelChild({0}));
      vel::show(levelChild({1}));
      firstTarget();
      break;
    case 6:
      vel::hide(levelChild({0}));
      vel::show(levelChild({1}));
      gameplay::enableMarker(levelChild({1, 0}));
      vel::show(levelChild({1, 0, 1}));
      break;
    case 7:
    case 13:
    case 14:
    case 15:
      // The target group is active in the scene data from the start.
      vel::hide(levelChild({0}));
      firstTarget();
      break;
    case 8:
      vel::hide(levelChild({0}));
      vel::show(levelChild({2}));
      gameplay::enableMarker(levelChild({2, 0}));
      vel::show(levelChild({2, 0, 1}));
      break;
    case 9:
      vel::hide(levelChild({0}));
      vel::show(levelChild({2}));
      gameplay::enableMarker(levelChild({2}));
      vel::show(levelChild({2, 1}));
      break;
    case 12:
      vel::hide(levelChild({0}));
      vel::show(levelChild({1}));
      vel::show(levelChild({1, 1}));
      gameplay::enableMarker(levelChild({1}));
      break;
    default:
      break;  // no level set up (the first-run path)
  }
}

void GameplayHandlerScript::skip() {
  vel::hide(blackscreenText);
  if (curentLevel >= 1) {
    vel::show(levelChild({0}));
    if (curentLevel == 3) vel::show(race);
  }
  float delay = 1;  // no level set up: the first-run path
  if (curentLevel == 3)
    delay = 9;
  else if (curentLevel >= 1)
    delay = 4;
  invokeAfter("activation", delay);
}

// The level controller's briefing confirmation (the level's first objective comes from its row
// of the levels' table) and the opening screen's skip control.
#include "game/play/gameplay_handler_levels.h"
#include "game/play/gameplay_handler_script.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace {

// The skip control outside the opening levels, and without a level set up (the first run).
constexpr float kSkipDelay = 4;
constexpr float kSkipDelayNoLevel = 1;

}  // namespace

void GameplayHandlerScript::ObjectiveOkBtnClicked() {
  vel::log("Objective");
  timerIsRunning = true;
  vel::hide(ObjectiveDialog);
  vel::show(GameplayButtons);
  isGameStart = true;

  // Past the last level (16 once it is complete) the grown-up camera stays.
  const gameplay::LevelRules* rules = gameplay::levelRules(curentLevel);
  if (rules ? !rules->cubCamera : curentLevel > 0) {
    vel::hide(cam2);
    vel::show(cam1);
  } else {
    vel::show(cam2);
  }
  if (rules && rules->briefing) rules->briefing(stage());
}

void GameplayHandlerScript::skip() {
  vel::hide(blackscreenText);
  const gameplay::LevelRules* rules = gameplay::levelRules(curentLevel);
  const bool levelSetUp = curentLevel >= 1;  // also past the last level
  if (levelSetUp) {
    vel::show(levelChild({0}));
    if (rules && rules->skipped) rules->skipped(stage());
  }
  const float delay = !levelSetUp                     ? kSkipDelayNoLevel
                      : rules && rules->openingScreen ? rules->briefingDelay
                                                      : kSkipDelay;
  invokeAfter("activation", delay);
}

// The per-frame update: the level timer, the wild animals' movement, the stamina drain and the
// per-level watchers that react to the kill count.
#include "game/play/gameplay_handler_helpers.h"
#include "game/play/gameplay_handler_script.h"
#include "platform/components/image.h"
#include "platform/components/text.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/numeric.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace {

constexpr float kStaminaDrainPerSecond = 0.1f;

}  // namespace

void GameplayHandlerScript::onUpdate() {
  runTimer();
  runPlayStep();
  runLevelWatchers();
}

void GameplayHandlerScript::runTimer() {
  if (!timerIsRunning) return;
  if (timeRemaining > 0) {
    timeRemaining -= vel::time::deltaTime();
    DisplayTime(timeRemaining);
  } else {
    vel::log("Time has run out!");
    timeRemaining = 0;
    timerIsRunning = false;
    invokeAfter("GameFail", 1);
  }
}

void GameplayHandlerScript::runPlayStep() {
  if (!isGameStart) return;
  Move.raise();
  if (stamina >= 0) {
    stamina -= kStaminaDrainPerSecond * vel::time::deltaTime();
    if (StaminaBar) StaminaBar->setFill(stamina / 100);
    if (StaminaText) {
      vel::FixedText<32> line;  // every frame: no allocation
      line << vel::saturatingCast<std::int64_t>(stamina) << " / 100";
      StaminaText->setText(line.view());
    }
  } else if (outcome_ == Outcome::Open) {
    // Once completion has begun the level can no longer fail; skip the call so it does not
    // log a refusal on every frame of the closing scene.
    GameFail();
  }
}

void GameplayHandlerScript::revealTarget(int n) {
  vel::show(levelChild({1, n}));
  gameplay::enableMarker(levelChild({1, n, 0}));
  vel::show(levelChild({1, n, 0, 4}));
}

void GameplayHandlerScript::runLevelWatchers() {
  // A completed level's number already names the next level, whose watchers would look for
  // that level's objects under this one (a warning every frame).
  if (outcome_ == Outcome::Completed) return;
  const std::int32_t kills = currentKillCount;
  switch (curentLevel) {
    case 7:
      if (kills == 1) {
        gameplay::enableMarker(levelChild({1, 1, 0}));
        vel::show(levelChild({1, 1, 0, 4}));
      }
      if (kills == 2) {
        gameplay::enableMarker(levelChild({1, 2, 0}));
        vel::show(levelChild({1, 2, 0, 4}));
      }
      break;
    case 9:
      if (kills == 1)
        invokeAfter("tiger1", 1.5f);
      else if (kills == 2)
        invokeAfter("tiger2", 1.5f);
      else if (kills == 3)
        invokeAfter("tiger3", 1.5f);
      break;
    case 10:
      for (int n = 1; n <= 4; ++n)
        if (kills == n) revealTarget(n);
      break;
    case 13:
      if (kills == 1) {
        gameplay::enableMarker(levelChild({1, 1, 0}));
        vel::show(levelChild({1, 1, 0, 4}));
      }
      break;
    case 14:
      if (kills == 1) {
        vel::GameObject* group = levelChild({2});
        vel::show(group);
        gameplay::enableMarker(group);
        vel::show(levelChild({2, 1}));
        currentKillCount = 0;  // the kill text keeps showing the 1
      }
      break;
    case 15:
      for (int n = 1; n <= 3; ++n)
        if (kills == n) revealTarget(n);
      if (kills == 4 && !level15Requested_) {
        level15Requested_ = true;
        invokeAfter("level15", 2);
        invokeAfter("Comp", 1);
      }
      break;
    default:
      break;
  }
}

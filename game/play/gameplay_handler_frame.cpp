// The per-frame update: the level timer, the wild animals' movement, the stamina drain and the
// level's watcher that reacts to the kill count (its row of the levels' table).
#include "game/play/gameplay_handler_helpers.h"
#include "game/play/gameplay_handler_levels.h"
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
    noteFailReason(FailReason::TimeRanOut);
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
    noteFailReason(FailReason::StaminaRanOut);
    GameFail();
  }
}

void GameplayHandlerScript::runLevelWatchers() {
  // A completed level's number already names the next level, whose watchers would look for
  // that level's objects under this one (a warning every frame).
  if (outcome_ == Outcome::Completed) return;
  if (const auto* rules = gameplay::levelRules(curentLevel); rules && rules->watch)
    rules->watch(stage(), currentKillCount);
}

// What the level tells the player beyond the meters: why it was lost (the fail dialog's line),
// the objective again in the pause dialog, and the announcement that level 3 is a race.
#include <algorithm>
#include <cstring>

#include "game/play/gameplay_handler_helpers.h"
#include "game/play/gameplay_handler_levels.h"
#include "game/play/gameplay_handler_script.h"
#include "platform/components/text.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace {

using Reason = GameplayHandlerScript::FailReason;

struct ReasonLine {
  Reason reason;
  const char* line;
};

// The fail dialog's line for each cause; an unknown cause (a failure bound in the scene) says
// nothing.
constexpr ReasonLine kReasonLines[] = {
    {Reason::Unknown, ""},
    {Reason::TimeRanOut, "Time ran out before the hunt was done."},
    {Reason::HealthRanOut, "Your health ran out."},
    {Reason::StaminaRanOut, "Your stamina ran out."},
    {Reason::RaceLost, "The rival won the race."},
};

// Seconds the race announcement stays on screen.
constexpr float kRaceAnnouncementSeconds = 4;

}  // namespace

const char* GameplayHandlerScript::failReasonLine(FailReason why) {
  for (const ReasonLine& r : kReasonLines)
    if (r.reason == why) return r.line;
  return "";
}

void GameplayHandlerScript::noteFailReason(FailReason why) {
  if (failReason_ == FailReason::Unknown) failReason_ = why;
}

void GameplayHandlerScript::announceRace() {
  if (raceAnnouncement == nullptr) {
    vel::logWarning("GameplayHandlerScript.raceAnnouncement is not set");
    return;
  }
  vel::show(raceAnnouncement);
  invokeAfter("hideRaceAnnouncement", kRaceAnnouncementSeconds);
}

void GameplayHandlerScript::hideRaceAnnouncement() {
  vel::hide(raceAnnouncement);
}

void GameplayHandlerScript::tellFailReason() {
  if (FailReasonText) FailReasonText->setText(failReasonLine(failReason_));
}

void GameplayHandlerScript::prepareNotices() {
  // The fail dialog's line is written at the level's end, which allocates nothing: its text
  // has room for the longest line from the start.
  if (FailReasonText) {
    std::size_t longest = 0;
    for (const ReasonLine& r : kReasonLines) longest = std::max(longest, std::strlen(r.line));
    FailReasonText->text.reserve(longest);
  }
  // The pause dialog repeats the level's objective. Before a level is set up (the first run's
  // tutorial) there is none to repeat.
  if (PauseObjectiveText == nullptr || gameplay::levelRules(curentLevel) == nullptr) return;
  if (const std::string* line =
          gameplay::entryAt(Objectives, curentLevel - 1, "GameplayHandlerScript.Objectives"))
    PauseObjectiveText->setText(*line);
}

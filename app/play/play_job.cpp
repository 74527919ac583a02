#include "app/play/play_job.h"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>

#include "app/cli/option_checks.h"
#include "app/commands.h"
#include "app/play/first_run.h"
#include "app/play/play_store.h"
#include "app/play/screen_controls.h"
#include "engine/engine.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/scene_names.h"
#include "platform/components/button.h"
#include "platform/components/text.h"
#include "platform/log.h"
#include "platform/numeric.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace vel::app {

namespace {

constexpr int kLastLevel = 15;
// Game seconds the job keeps running after the complete or fail dialog appears, so the lines
// that follow an ending (the next button, the reward) are seen too.
constexpr double kTail = 5.0;
// How long a "player" looks at a screen before pressing its control, in game seconds.
constexpr double kReadingTime = 1.0;
// The level timer ends every level within a few minutes; this bounds a run whose game time
// stands still (a paused scene), counted in unscaled seconds.
constexpr double kSafetyLimit = 1800.0;
// Health at or below which a bite fails the level (the level controller's floor).
constexpr float kHealthFloor = 7;

std::string textOf(const Text* t) {
  return t != nullptr ? t->text : std::string("-");
}

// The texts a player sees on `root`: every non-empty text of its shown subtree, in order.
void collectTexts(const GameObject* root, std::string& out) {
  if (!shown(root)) return;
  if (const auto* t = root->get<Text>(); t != nullptr && t->enabled() && !t->text.empty()) {
    if (!out.empty()) out += "  ";
    out += '"';
    for (char c : t->text) out += (c == '\n' || c == '\r') ? ' ' : c;
    out += '"';
  }
  for (const GameObject* c : root->children()) collectTexts(c, out);
}

// Watches one dialog object and reports when it appears.
struct DialogWatch {
  bool wasShown = false;
  double shownAt = 0;

  // True on the frame the dialog becomes visible.
  bool update(const GameObject* o, double now) {
    const bool is = shown(o);
    const bool appeared = is && !wasShown;
    if (appeared) shownAt = now;
    wasShown = is;
    return appeared;
  }
};

class PlayJob {
 public:
  PlayJob(Engine& engine, PlayStore& store, double seconds)
      : engine_(engine), store_(store), seconds_(seconds) {}

  int run() {
    std::string error;
    // The front end may have brought the gameplay scene up already.
    start_ = engine_.scaledTime();
    if (scene::currentName() != scenes::Gameplay &&
        !engine_.loadSceneNow(scenes::Gameplay, error)) {
      std::cerr << "vellicor play: cannot load \"" << scenes::Gameplay << "\": " << shortened(error)
                << "\n";
      return kExitFailed;
    }
    auto* lc = scene::find<GameplayHandlerScript>();
    if (lc == nullptr) {
      std::cerr << "vellicor play: the scene \"" << scenes::Gameplay
                << "\" has no GameplayHandlerScript\n";
      return kExitFailed;
    }
    store_.begin();
    store_.commit();
    // A first run ("Tutorial" 0) sets no level up: the tutorial plays first, then the reload.
    if (lc->curentLevel == 0) {
      if (!playFirstRun(engine_, std::cout)) return kExitFailed;
      lc = scene::find<GameplayHandlerScript>();
      start_ = engine_.scaledTime();
    }
    level_ = lc->curentLevel;
    std::cout << fmt::format("level {}: {}\n", level_,
                             lc->ObjectiveText ? lc->ObjectiveText->text : std::string());
    lastHealth_ = lc->currenthealth;
    lastKills_ = lc->currentKillCount;
    printHud(*lc);

    std::string ending;
    while (ending.empty()) {
      engine_.frame();
      lc = scene::find<GameplayHandlerScript>();
      if (lc == nullptr) {
        ending = "the gameplay scene was left";
        break;
      }
      const double now = elapsed();
      watchDialogs(*lc, now);
      watchMeters(*lc);
      if (saturatingCast<long>(now) > lastPrinted_) {
        lastPrinted_ = saturatingCast<long>(now);
        printHud(*lc);
      }
      if (endedAt_ >= 0 && now - endedAt_ >= kTail)
        ending = outcome_;
      else if (seconds_ > 0 && now >= seconds_)
        ending = fmt::format("stopped after {:g} s as --seconds asked; {}", seconds_, inPlay(*lc));
      else if (engine_.unscaledTime() >= std::max(kSafetyLimit, seconds_ + 60))
        ending = "stopped: game time stood still; " + inPlay(*lc);
    }
    if (auto* last = scene::find<GameplayHandlerScript>();
        last != nullptr && saturatingCast<long>(elapsed()) != lastPrinted_)
      printHud(*last);
    std::cout << "end: " << ending << "\n";
    return kExitOk;
  }

 private:
  // Game seconds since the level's scene came up.
  double elapsed() const { return engine_.scaledTime() - start_; }

  std::string kills(const GameplayHandlerScript& lc) const {
    return fmt::format("{}/{} kills", lc.currentKillCount, lc.LevelWiseTotalKillCount);
  }

  std::string inPlay(const GameplayHandlerScript& lc) const {
    return fmt::format("level {} still in play ({}, time {})", level_, kills(lc),
                       textOf(lc.timeText));
  }

  void printHud(const GameplayHandlerScript& lc) {
    const double now = elapsed();
    const float total = keys::read(keys::TotalExperience);
    std::cout << fmt::format(
        "t={}s  time {}  health {:g}/{:g}  stamina {}/100  exp {:g}/{:g}  kills {}/{}  cash {}  "
        "diamonds {}\n",
        saturatingCast<long>(now), textOf(lc.timeText), lc.currenthealth, lc.health,
        saturatingCast<int>(lc.stamina), lc.Experience, total, lc.currentKillCount,
        lc.LevelWiseTotalKillCount, lc.Cash, lc.Diamond);
  }

  void showDialog(const char* name, const GameObject* dialog) {
    std::cout << "dialog: " << name << " shown\n";
    std::string texts;
    collectTexts(dialog, texts);
    if (!texts.empty()) std::cout << "  " << texts << "\n";
  }

  void watchDialogs(GameplayHandlerScript& lc, double now) {
    if (opening_.update(lc.blackscreenText, now)) showDialog("opening text", lc.blackscreenText);
    if (briefing_.update(lc.ObjectiveDialog, now)) showDialog("briefing", lc.ObjectiveDialog);
    if (pause_.update(lc.PauseDialog, now)) showDialog("pause", lc.PauseDialog);
    if (complete_.update(lc.CompleteDialog, now)) {
      const std::int32_t next = keys::read(keys::CurrentLevel);
      std::cout << fmt::format("dialog: complete shown (reward {}, next level {})\n",
                               textOf(lc.TotalRewardText), next);
      std::string texts;
      collectTexts(lc.CompleteDialog, texts);
      if (!texts.empty()) std::cout << "  " << texts << "\n";
      if (endedAt_ < 0) {
        endedAt_ = now;
        const bool byKills =
            lc.LevelWiseTotalKillCount > 0 && lc.currentKillCount >= lc.LevelWiseTotalKillCount;
        outcome_ = fmt::format(
            "level {} complete: {} ({}); {}", level_,
            byKills ? "the kill target was reached" : "the level's goal was reached", kills(lc),
            next > kLastLevel ? std::string("that was the last level: the game is finished")
                              : fmt::format("level {} comes next", next));
      }
    }
    if (fail_.update(lc.FailDialog, now)) {
      showDialog("fail", lc.FailDialog);
      if (endedAt_ < 0) {
        endedAt_ = now;
        outcome_ = fmt::format("level {} failed: {} ({})", level_, failReason(lc), kills(lc));
      }
    }
    // Confirm the opening text and the briefing the way a player does: by their controls.
    if (opening_.wasShown && now - opening_.shownAt >= kReadingTime)
      press(lc.blackscreenText, "skip");
    if (briefing_.wasShown && now - briefing_.shownAt >= kReadingTime)
      press(lc.ObjectiveDialog, "ObjectiveOkBtnClicked");
  }

  static std::string failReason(const GameplayHandlerScript& lc) {
    if (!lc.timerIsRunning && lc.timeRemaining <= 0) return "the level timer ran out";
    if (lc.currenthealth <= kHealthFloor) return "the animal's health ran out";
    if (lc.stamina < 0) return "the animal's stamina ran out";
    return "the level's failure was called";
  }

  void press(GameObject* dialog, std::string_view operation) {
    Button* b = buttonFor(dialog, operation);
    if (b == nullptr) {
      if (once(warnedNoButton_))
        std::cout << fmt::format("no control bound to {} on screen\n", operation);
      return;
    }
    pressControl(*b, operation, std::cout);
  }

  void watchMeters(const GameplayHandlerScript& lc) {
    if (lc.currenthealth < lastHealth_)
      std::cout << fmt::format("bite: -{:g} health, {:g}/{:g} left\n",
                               lastHealth_ - lc.currenthealth, lc.currenthealth, lc.health);
    lastHealth_ = lc.currenthealth;
    if (lc.currentKillCount > lastKills_)
      std::cout << fmt::format("kill: {}/{}\n", lc.currentKillCount, lc.LevelWiseTotalKillCount);
    lastKills_ = lc.currentKillCount;
  }

  Engine& engine_;
  PlayStore& store_;
  double seconds_;
  double start_ = 0;
  int level_ = 0;
  long lastPrinted_ = 0;
  double endedAt_ = -1;
  std::string outcome_;
  float lastHealth_ = 0;
  int lastKills_ = 0;
  bool warnedNoButton_ = false;
  DialogWatch opening_, briefing_, pause_, complete_, fail_;
};

}  // namespace

int playLevel(Engine& engine, PlayStore& store, double seconds) {
  return PlayJob(engine, store, seconds).run();
}

}  // namespace vel::app

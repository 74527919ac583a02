// `vellicor play`: plays the stored level of the gameplay scene headless, confirming the
// briefing as a player would, and prints the heads-up display once per game second together
// with the dialogs, kills and bites as they happen.
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/commands.h"
#include "app/play/play_from_start.h"
#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "engine/registry.h"
#include "engine/services/recording_services.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/register_game_components.h"
#include "platform/components/button.h"
#include "platform/components/text.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace vel::app {

namespace {

constexpr const char* kGameplayScene = "Tiger Scene";
// Game seconds the job keeps running after the complete or fail dialog appears, so the lines
// that follow an ending (the next button, the reward) are seen too.
constexpr double kTail = 5.0;
// How long a "player" looks at a screen before pressing its control, in game seconds.
constexpr double kReadingTime = 1.0;
// The level timer ends every level within a few minutes; this bounds a run whose game time
// stands still (a paused scene), counted in unscaled seconds.
constexpr double kSafetyLimit = 1800.0;

bool shown(const GameObject* o) {
  return o != nullptr && o->activeInHierarchy();
}

// The first button in `root`'s subtree bound to `operation` (the scene's skip and OK controls).
Button* buttonFor(GameObject* root, std::string_view operation) {
  if (root == nullptr) return nullptr;
  if (auto* b = root->get<Button>()) {
    for (const std::string& op : b->operations)
      if (op == operation) return b;
  }
  for (GameObject* c : root->children())
    if (Button* b = buttonFor(c, operation)) return b;
  return nullptr;
}

std::string textOf(const Text* t) {
  return t != nullptr ? t->text : std::string("-");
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
  PlayJob(Engine& engine, double seconds) : engine_(engine), seconds_(seconds) {}

  int run() {
    std::string error;
    // The front end may have brought the gameplay scene up already.
    start_ = engine_.scaledTime();
    if (scene::currentName() != kGameplayScene && !engine_.loadSceneNow(kGameplayScene, error)) {
      std::cerr << "vellicor play: cannot load \"" << kGameplayScene << "\": " << error << "\n";
      return 1;
    }
    auto* lc = scene::find<GameplayHandlerScript>();
    if (lc == nullptr) {
      std::cerr << "vellicor play: the scene \"" << kGameplayScene
                << "\" has no GameplayHandlerScript\n";
      return 1;
    }
    std::cout << fmt::format("level {}: {}\n", lc->curentLevel,
                             lc->ObjectiveText ? lc->ObjectiveText->text : std::string());
    lastHealth_ = lc->currenthealth;
    lastKills_ = lc->currentKillCount;
    printHud(*lc);

    while (true) {
      engine_.frame();
      lc = scene::find<GameplayHandlerScript>();
      if (lc == nullptr) {
        std::cout << "the gameplay scene was left\n";
        break;
      }
      const double now = elapsed();
      watchDialogs(*lc, now);
      watchMeters(*lc);
      if (static_cast<long>(now) > lastPrinted_) {
        lastPrinted_ = static_cast<long>(now);
        printHud(*lc);
      }
      if (endedAt_ >= 0 && now - endedAt_ >= kTail) break;
      if (seconds_ > 0 && now >= seconds_) break;
      if (engine_.unscaledTime() >= std::max(kSafetyLimit, seconds_ + 60)) {
        std::cout << "stopped: game time stood still\n";
        break;
      }
    }
    if (auto* last = scene::find<GameplayHandlerScript>();
        last != nullptr && static_cast<long>(elapsed()) != lastPrinted_)
      printHud(*last);
    return 0;
  }

 private:
  // Game seconds since the level's scene came up.
  double elapsed() const { return engine_.scaledTime() - start_; }

  void printHud(const GameplayHandlerScript& lc) {
    const double now = elapsed();
    const float total = keys::read(keys::TotalExperience);
    std::cout << fmt::format(
        "t={}s  time {}  health {:g}/{:g}  stamina {}/100  exp {:g}/{:g}  kills {}/{}  cash {}  "
        "diamonds {}\n",
        static_cast<long>(now), textOf(lc.timeText), lc.currenthealth, lc.health,
        static_cast<int>(lc.stamina), lc.Experience, total, lc.currentKillCount,
        lc.LevelWiseTotalKillCount, lc.Cash, lc.Diamond);
  }

  void watchDialogs(GameplayHandlerScript& lc, double now) {
    if (opening_.update(lc.blackscreenText, now)) std::cout << "dialog: opening text shown\n";
    if (briefing_.update(lc.ObjectiveDialog, now)) std::cout << "dialog: briefing shown\n";
    if (pause_.update(lc.PauseDialog, now)) std::cout << "dialog: pause shown\n";
    if (complete_.update(lc.CompleteDialog, now)) {
      std::cout << fmt::format("dialog: complete shown (reward {}, next level {})\n",
                               textOf(lc.TotalRewardText), keys::read(keys::CurrentLevel));
      if (endedAt_ < 0) endedAt_ = now;
    }
    if (fail_.update(lc.FailDialog, now)) {
      std::cout << "dialog: fail shown\n";
      if (endedAt_ < 0) endedAt_ = now;
    }
    // Confirm the opening text and the briefing the way a player does: by their controls.
    if (opening_.wasShown && now - opening_.shownAt >= kReadingTime)
      press(lc.blackscreenText, "skip");
    if (briefing_.wasShown && now - briefing_.shownAt >= kReadingTime)
      press(lc.ObjectiveDialog, "ObjectiveOkBtnClicked");
  }

  void press(GameObject* dialog, std::string_view operation) {
    Button* b = buttonFor(dialog, operation);
    if (b == nullptr) {
      if (!warnedNoButton_)
        std::cout << fmt::format("no control bound to {} on screen\n", operation);
      warnedNoButton_ = true;
      return;
    }
    if (b->click())
      std::cout << fmt::format("pressed: {}\n",
                               b->label.empty() ? std::string(operation) : b->label);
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
  double seconds_;
  double start_ = 0;
  long lastPrinted_ = 0;
  double endedAt_ = -1;
  float lastHealth_ = 0;
  int lastKills_ = 0;
  bool warnedNoButton_ = false;
  DialogWatch opening_, briefing_, pause_, complete_, fail_;
};

// The player's store, except that "Tutorial" reads 1 until the game writes it: a headless run
// plays the level as after the tutorial, and the player's profile keeps the tutorial to come.
class PastTutorialStore : public CommittingProfileStore {
 public:
  explicit PastTutorialStore(std::unique_ptr<ProfileStore> base) : base_(std::move(base)) {}
  std::int32_t getInt(std::string_view key, std::int32_t fallback) override {
    return overridden(key) ? 1 : base_->getInt(key, fallback);
  }
  float getFloat(std::string_view key, float fallback) override {
    return base_->getFloat(key, fallback);
  }
  std::string getString(std::string_view key, std::string_view fallback) override {
    return base_->getString(key, fallback);
  }
  void setInt(std::string_view key, std::int32_t value) override {
    release(key);
    base_->setInt(key, value);
  }
  void setFloat(std::string_view key, float value) override {
    release(key);
    base_->setFloat(key, value);
  }
  void setString(std::string_view key, std::string_view value) override {
    release(key);
    base_->setString(key, value);
  }
  bool hasKey(std::string_view key) override { return overridden(key) || base_->hasKey(key); }
  void deleteKey(std::string_view key) override {
    release(key);
    base_->deleteKey(key);
  }
  void commit() override {
    if (auto* c = dynamic_cast<CommittingProfileStore*>(base_.get())) c->commit();
  }

 private:
  bool overridden(std::string_view key) const { return !released_ && key == keys::Tutorial.name; }
  void release(std::string_view key) {
    if (key == keys::Tutorial.name) released_ = true;
  }
  std::unique_ptr<ProfileStore> base_;
  bool released_ = false;
};

}  // namespace

int runPlay(const PlayOptions& options) {
  // Flushed at once, so the display lines interleave in order with the log lines on stderr.
  std::cout << std::unitbuf;
  const std::filesystem::path profilePath = options.profilePath.empty()
                                                ? defaultProfilePath()
                                                : std::filesystem::path(options.profilePath);
  std::string error;
  auto store = SqliteProfileStore::open(profilePath, error);
  if (!store) {
    std::cerr << "vellicor play: cannot open the profile: " << error << "\n";
    return 1;
  }
  if (options.level > 0) store->setInt(keys::CurrentLevel.name, options.level);
  const std::int32_t level = store->getInt(keys::CurrentLevel.name, keys::CurrentLevel.fallback);
  if (level < 1 || level > 15) {
    std::cerr << fmt::format(
        "vellicor play: the stored level is {}, which is not a playable level; choose one with "
        "--level 1..15\n",
        level);
    return 1;
  }
  store->commit();
  // The first-run cut-scene and tutorial prompts are not part of the headless job: this run
  // treats them as done, without marking them done in the player's profile.
  std::unique_ptr<ProfileStore> playing = std::move(store);
  if (playing->getInt(keys::Tutorial.name, keys::Tutorial.fallback) == 0) {
    std::cout << "first run: the tutorial is not played headless; this run starts the level "
                 "directly (the profile still has the tutorial to come)\n";
    playing = std::make_unique<PastTutorialStore>(std::move(playing));
  }

  EngineConfig cfg;
  cfg.scenesDir = options.scenesDir.empty() ? defaultScenesDir() : options.scenesDir;
  Engine engine(cfg);
  registerEngineComponents(engine.registry());
  registerGameComponents(engine.registry());
  // Info and above: the game's level-flow lines; the per-frame movement lines are Debug.
  const LogLevel threshold = options.logLevel == "trace"     ? LogLevel::Trace
                             : options.logLevel == "debug"   ? LogLevel::Debug
                             : options.logLevel == "warning" ? LogLevel::Warning
                             : options.logLevel == "error"   ? LogLevel::Error
                                                             : LogLevel::Info;
  if (options.logFile.empty()) {
    engine.logRecord().setSink(stderr, threshold);
  } else if (!engine.logRecord().openSinkFile(options.logFile, threshold)) {
    std::cerr << "vellicor play: cannot write the log file " << options.logFile << "\n";
    return 1;
  }
  const std::filesystem::path profileDir =
      profilePath.has_parent_path() ? profilePath.parent_path() : std::filesystem::path(".");
  engine.setAnalytics(std::make_unique<RecordingAnalytics>(profileDir / "analytics.jsonl"));
  engine.setProfile(std::move(playing));

  if (options.fromStart) {
    std::cout << fmt::format("starting the game from {}\n", profilePath.string());
    if (!playFrontEnd(engine, level, std::cout)) return 1;
  } else {
    std::cout << fmt::format("playing level {} from {}\n", level, profilePath.string());
  }
  return PlayJob(engine, options.seconds).run();
}

}  // namespace vel::app

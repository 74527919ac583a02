// `vellicor autoplay`: the bot plays the game from its first screen, or the monkey tries to
// break it. The runner sets the engine up, lets the bot (or the monkey) act before every
// frame, and reports what the game shows: one line per level and a closing count.
#include <fmt/format.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "app/autoplay/autoplay.h"
#include "app/autoplay/bot/bot.h"
#include "app/autoplay/bot_system.h"
#include "app/autoplay/hands.h"
#include "app/autoplay/monkey.h"
#include "app/autoplay/session.h"
#include "app/cli/option_checks.h"
#include "app/commands.h"
#include "engine/settings/player_settings.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/scene_names.h"
#include "platform/components/text.h"
#include "platform/scene.h"

namespace vel::autoplay {

namespace {

// Game seconds a level may take, restarts included, before the run gives up on it; the level
// timer ends a try within three minutes.
constexpr double kLevelBudget = 900.0;

bool shown(const GameObject* o) {
  return o != nullptr && o->activeInHierarchy();
}

std::string compact(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Follows the levels as they are played and writes the report lines.
class Reporter {
 public:
  Reporter(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {}

  // Called after every frame.
  void observe() {
    auto* lc = engine_.scene() != nullptr && engine_.scene()->name == scenes::Gameplay
                   ? scene::find<GameplayHandlerScript>()
                   : nullptr;
    if (lc == nullptr || lc->curentLevel < 1) {
      inLevel_ = false;
      return;
    }
    if (!inLevel_ || lc != lc_) {
      // A level (re)started: a new scene instance.
      inLevel_ = true;
      lc_ = lc;
      ended_ = false;
      level_ = lc->curentLevel;
      startedAt_ = engine_.scaledTime();
      if (level_ != trying_) {
        trying_ = level_;
        tries_ = 0;
        levelStartedAt_ = startedAt_;
        cashAtStart_ = keys::read(keys::Cash);
      }
      ++tries_;
    }
    if (ended_) return;
    if (shown(lc->CompleteDialog)) {
      ended_ = true;
      ++completed_;
      lastCompleted_ = level_;
      const int cash = keys::read(keys::Cash);
      out_ << fmt::format("level {}: complete in {:.1f} s game time, kills {}, cash {:+d}{}\n",
                          level_, engine_.scaledTime() - startedAt_,
                          lc->TargetCount ? compact(lc->TargetCount->text) : std::string("-"),
                          cash - cashAtStart_,
                          tries_ > 1 ? fmt::format(" ({} tries)", tries_) : std::string());
    } else if (shown(lc->FailDialog)) {
      ended_ = true;
      out_ << fmt::format("level {}: failed after {:.1f} s game time (try {})\n", level_,
                          engine_.scaledTime() - startedAt_, tries_);
    }
  }

  int completed() const { return completed_; }
  int lastCompleted() const { return lastCompleted_; }
  int level() const { return trying_; }
  double levelSeconds() const { return engine_.scaledTime() - levelStartedAt_; }

 private:
  Engine& engine_;
  std::ostream& out_;
  GameplayHandlerScript* lc_ = nullptr;
  bool inLevel_ = false;
  bool ended_ = false;
  int level_ = 0;
  int trying_ = 0;
  int tries_ = 0;
  int completed_ = 0;
  int lastCompleted_ = 0;
  double startedAt_ = 0;
  double levelStartedAt_ = 0;
  int cashAtStart_ = 0;
};

}  // namespace

bool standInForMissingScreens(Session& session, int firstLevel, std::ostream& out) {
  // The first run's tutorial prompts and the level selection come with the front end; where
  // the scenes do not hold them yet, the run's set-up stands in for them, as a tester's would.
  const bool frontEnd =
      session.hasComponent("LoadingScript") && session.hasComponent("LevelSelectionScript");
  if (keys::read(keys::totalLevels) < firstLevel) keys::write(keys::totalLevels, firstLevel);
  if (!frontEnd) keys::write(keys::CurrentLevel, firstLevel);
  if (!session.hasComponent("TutorialScript") && keys::read(keys::Tutorial) == 0) {
    out << "first run: the scene has no tutorial prompts yet; the set-up marks the tutorial "
           "seen\n";
    keys::write(keys::Tutorial, 1);
  }
  return frontEnd;
}

RunResult playLevels(Session& session, const AutoplayOptions& options, std::ostream& out) {
  Engine& engine = session.engine();
  RunResult result;
  result.asked = options.last - options.first + 1;

  const bool frontEnd = standInForMissingScreens(session, options.first, out);
  std::string error;
  const char* first = frontEnd ? scenes::Loading : scenes::Gameplay;
  if (!engine.loadSceneNow(first, error)) {
    out << fmt::format("cannot load \"{}\": {}\n", first, error);
    result.failed = true;
    return result;
  }

  BotSystem& player = BotSystem::addTo(engine);
  Bot& bot = player.bot;
  bot.wishes.level = options.first;
  if (options.trace) bot.trace = &out;
  if (options.human) {
    // A person at the window steers as the window does unless they change it: relative to
    // the view.
    engine.playerSettings().values.turnSteering = PlayerSettings{}.turnSteering;
    Handicap h;
    h.seed = options.seed;
    bot.handicap(h);
    out << fmt::format(
        "handicapped bot: sees the screen only, acts {:.2f} s late, aims within {:.0f} degrees\n",
        h.reaction, h.aimError);
  }
  bot.steering = engine.playerSettings().values.turnSteering ? Steering::TurnInPlace
                                                             : Steering::CameraRelative;
  Reporter reporter(engine, out);
  while (true) {
    bot.wishes.goOn = reporter.lastCompleted() < options.last;
    bot.wishes.level = std::max(options.first, reporter.lastCompleted() + 1);
    engine.frame();
    reporter.observe();
    if (reporter.lastCompleted() >= options.last) break;
    if (bot.gaveUp()) {
      out << fmt::format("level {}: given up after {} restarts\n", reporter.level(),
                         bot.restarts());
      break;
    }
    if (reporter.level() > 0 && reporter.levelSeconds() > kLevelBudget) {
      out << fmt::format(
          "level {}: not complete after {:.0f} s game time (bot screen: {}, scene {}, frame {}, t "
          "{})\n",
          reporter.level(), reporter.levelSeconds(), bot.screen(),
          engine.scene() ? engine.scene()->name : "-", engine.frameCount(), engine.scaledTime());
      break;
    }
    if (reporter.level() == 0 && engine.scaledTime() > kLevelBudget) {
      out << fmt::format("no level reached after {:.0f} s game time (bot screen: {})\n",
                         engine.scaledTime(), bot.screen());
      break;
    }
  }
  result.completed = reporter.completed();
  result.presses = player.hands.presses();
  result.gameSeconds = engine.scaledTime();
  result.frames = engine.frameCount();
  return result;
}

int runAutoplay(const AutoplayOptions& options) {
  std::cout << std::unitbuf;
  SessionOptions so;
  so.scenesDir = options.scenesDir;
  so.profilePath = options.profilePath;
  so.logFile = options.logFile;
  so.seed = options.seed;
  if (options.monkey) return runMonkey(so, options, std::cout);

  std::string error;
  auto session = Session::open(so, error);
  if (!session) {
    std::cerr << "vellicor autoplay: " << app::shortened(error) << "\n";
    return 1;
  }
  const RunResult r = playLevels(*session, options, std::cout);
  std::cout << fmt::format("completed {} of {} levels\n", r.completed, r.asked);
  if (session->errorLines() > 0)
    std::cout << fmt::format("{} error lines in the log; the first: {}\n", session->errorLines(),
                             session->firstError());
  if (!session->engine().saveProfile()) {
    std::cerr << "vellicor autoplay: " << app::savingFailedMessage(session->profileFile()) << "\n";
    return 1;
  }
  return !r.failed && r.completed == r.asked && session->errorLines() == 0 ? 0 : 1;
}

}  // namespace vel::autoplay

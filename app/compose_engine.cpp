/*
 * Turns a recipe into a ready engine in a fixed order: configuration, components, settings,
 * profile, log, analytics, ads. The recipe is taken by value because its catalog, profile and
 * store are moved onwards. A profile file or log file that cannot be opened ends the work with
 * null, and the engine and any store already opened are then released by their owners.
 */
#include "app/compose_engine.h"

#include <algorithm>
#include <cstdio>

#include "app/commands.h"
#include "engine/profile/profile_stores.h"
#include "engine/registry.h"
#include "engine/services/recording_services.h"
#include "game/register_game_components.h"
#include "platform/clock.h"

namespace vel::app {

namespace {

bool openLog(LogRecord& log, const LogSink& sink, std::string& error) {
  // No return here: Terminal and Nothing both leave by the next line, the latter without a sink.
  if (sink.to == LogSink::To::Terminal) log.setSink(stderr, sink.level);
  if (sink.to != LogSink::To::File) return true;
  if (std::string why; !log.openSinkFile(sink.file, sink.level, &why)) {
    if (!sink.toTerminalIfFileFails) {
      error = "cannot write the log file " + sink.file + ": " + why;
      return false;
    }
    sink.toTerminalIfFileFails(why);
    log.setSink(stderr, sink.level);
    return true;
  }
  // Relies on LogLevel values rising with severity: a Debug sink echoes from Warning up, an Error
  // sink echoes errors only.
  if (sink.echoWarnings) log.setEcho(stderr, std::max(sink.level, LogLevel::Warning));
  return true;
}

}  // namespace

std::uint64_t fixedWallClock() {
  return ticksFromCivil(2026, 1, 1, 12, 0, 0);
}

std::unique_ptr<Engine> composeEngine(EngineRecipe recipe, std::string& error) {
  EngineConfig cfg;
  cfg.step = recipe.step;
  cfg.seed = recipe.seed;
  cfg.scenesDir =
      recipe.scenesDir.empty() ? std::filesystem::path(defaultScenesDir()) : recipe.scenesDir;
  cfg.wallClockStart = recipe.wallClock;
  auto engine = std::make_unique<Engine>(cfg);
  if (recipe.catalog) engine->setCatalog(std::move(*recipe.catalog));
  registerEngineComponents(engine->registry());
  registerGameComponents(engine->registry());
  if (recipe.registerExtra) recipe.registerExtra(engine->registry());
  if (recipe.headlessSettings) engine->playerSettings().values = headlessSettings();

  // Opened before the log has its sink, as the file's set-up lines always were.
  std::unique_ptr<ProfileStore> profile = std::move(recipe.profile);
  // A profile handed in by the caller skips this whole block, so wrapProfile is not applied to it.
  if (!profile) {
    std::unique_ptr<CommittingProfileStore> store;
    if (recipe.profileFile.empty()) {
      store = std::make_unique<MemoryProfileStore>();
    } else if (!(store = SqliteProfileStore::open(recipe.profileFile, error))) {
      return nullptr;
    }
    profile = recipe.wrapProfile ? recipe.wrapProfile(std::move(store)) : std::move(store);
  }

  if (!openLog(engine->logRecord(), recipe.log, error)) return nullptr;

  if (!recipe.analyticsBeside.empty()) {
    // A bare file name has no parent path, so "save.db" puts the analytics in the current folder,
    // and "runs/save.db" puts them in "runs".
    const std::filesystem::path dir = recipe.analyticsBeside.has_parent_path()
                                          ? recipe.analyticsBeside.parent_path()
                                          : std::filesystem::path(".");
    engine->setAnalytics(std::make_unique<RecordingAnalytics>(dir / "analytics.jsonl"));
  }
  // Ownership passes to the engine here, after the last step that can return null.
  engine->setProfile(std::move(profile));

  if (recipe.adsAlwaysReady) {
    RecordingAds& ads = engine->adsService();
    for (AdKind k : {AdKind::Interstitial, AdKind::Rewarded, AdKind::AppOpen})
      ads.setReady(k, true);
    ads.setRewardedWatched(true);
    ads.setRewardedReportsAtOnce(true);
  }
  return engine;
}

}  // namespace vel::app

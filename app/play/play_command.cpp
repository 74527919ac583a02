// `vellicor play`: checks the command line, the scenes and the stored level, sets up a headless
// engine on the player's profile and runs the play job (play_job.cpp).
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/cli/option_checks.h"
#include "app/commands.h"
#include "app/compose_engine.h"
#include "app/play/play_from_start.h"
#include "app/play/play_job.h"
#include "app/play/play_store.h"
#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "engine/scene_catalog.h"
#include "game/profile/profile_keys.h"
#include "game/scene_names.h"

namespace vel::app {

namespace {

namespace fs = std::filesystem;

// Levels run from 1 to this; a stored value one higher marks a finished game.
constexpr int kLastLevel = 15;

int fail(int status, const std::string& message) {
  std::cerr << "vellicor play: " << shortened(message) << "\n";
  return status;
}

}  // namespace

int runPlay(const PlayOptions& options) {
  // Flushed at once, so the display lines interleave in order with the log lines on stderr.
  std::cout << std::unitbuf;
  if (options.level < 0 || options.level > kLastLevel)
    return fail(kExitUsage, fmt::format("--level: {} is not a level from 1 to 15", options.level));
  if (!(options.seconds >= 0) || options.seconds > kMaxPlaySeconds)
    return fail(kExitUsage, "--seconds: not a number of game seconds above 0 and at most " +
                                fmt::format("{:g}", kMaxPlaySeconds));

  // Only the default data folder is made; a folder given on the command line must exist.
  const bool explicitProfile = !options.profilePath.empty();
  const fs::path profilePath =
      explicitProfile ? fs::path(options.profilePath) : defaultProfilePath();
  if (explicitProfile && profilePath.has_parent_path()) {
    std::error_code ec;
    if (!fs::is_directory(profilePath.parent_path(), ec))
      return fail(kExitUsage, "--profile: the folder " + profilePath.parent_path().string() +
                                  " does not exist; make it first, or leave out --profile "
                                  "for the default profile");
  }

  // The scenes first: a broken index must say so, not that the gameplay scene is missing.
  const fs::path scenesDir = options.scenesDir.empty() ? defaultScenesDir() : options.scenesDir;
  SceneCatalog catalog;
  std::string error;
  if (!catalog.read(scenesDir, error))
    return fail(kExitFailed, "the scene index cannot be used: " + error);
  if (catalog.indexOf(scenes::Gameplay) < 0)
    return fail(kExitFailed, fmt::format("{} lists no scene named \"{}\"",
                                         (scenesDir / "index.json").string(), scenes::Gameplay));

  auto file = SqliteProfileStore::open(profilePath, error);
  if (!file) return fail(kExitFailed, "cannot open the profile: " + error);
  const std::int32_t level =
      options.level > 0 ? options.level
                        : file->getInt(keys::CurrentLevel.name, keys::CurrentLevel.fallback);
  if (level == kLastLevel + 1) {
    std::cout << "the game is finished: all 15 levels are done. Play one of them again with "
                 "--level N (1 to 15).\n";
    return kExitOk;
  }
  if (level < 1 || level > kLastLevel)
    return fail(kExitFailed,
                fmt::format("the stored level is {}, which is not a level from 1 to 15; choose "
                            "one with --level N",
                            level));
  // A first run plays its tutorial before the level (the play job), as in the game.
  auto store = std::make_unique<PlayStore>(std::move(file), options.level, false);
  PlayStore& playing = *store;

  EngineRecipe recipe;
  recipe.scenesDir = scenesDir;
  recipe.catalog = std::move(catalog);
  recipe.profile = std::move(store);
  recipe.analyticsBeside = profilePath;
  // Info and above: the game's level-flow lines; the per-frame movement lines are Debug.
  recipe.log.level = logLevelNamed(options.logLevel);
  recipe.log.to = options.logFile.empty() ? LogSink::To::Terminal : LogSink::To::File;
  recipe.log.file = options.logFile;
  const auto composed = composeEngine(std::move(recipe), error);
  if (!composed) return fail(kExitFailed, error);
  Engine& engine = *composed;

  if (options.fromStart) {
    std::cout << fmt::format("starting the game from {}\n", profilePath.string());
    if (!playFrontEnd(engine, level, std::cout)) return kExitFailed;
  } else {
    std::cout << fmt::format("playing level {} from {}\n", level, profilePath.string());
  }
  const int status = playLevel(engine, playing, options.seconds);
  if (!engine.saveProfile()) return fail(kExitFailed, savingFailedMessage(profilePath));
  return status;
}

Run definePlay(CLI::App& cmd) {
  // Shared, because CLI11 writes into these fields at parse time and the run reads them later,
  // both after this function has returned.
  auto options = std::make_shared<PlayOptions>();
  // The check starts at 1, so 0 cannot be typed and keeps its meaning of "not given".
  cmd.add_option("--level", options->level, "Play level N and store it as the current level")
      ->check(wholeNumberFrom(1, kLastLevel, "a level"));
  cmd.add_option("--seconds", options->seconds,
                 "Stop after S game seconds (default: the level's end)")
      ->check(secondsUpTo(kMaxPlaySeconds, "game seconds"));
  cmd.add_option("--profile", options->profilePath,
                 "Profile file in an existing folder (default: the player's profile)");
  cmd.add_option("--scenes", options->scenesDir, "Scenes folder (default: the installed scenes)");
  cmd.add_option("--log", options->logFile,
                 "Append the diagnostic log to this file (default: stderr)");
  addLogLevelOption(cmd, options->logLevel);
  cmd.add_flag("--from-start", options->fromStart,
               "Start in the loading scene and go through the menu to the level");
  // The captured copy of the pointer keeps the options alive for as long as the run exists.
  return [options] { return runPlay(*options); };
}

}  // namespace vel::app

// The one way every command builds its engine: the game's components on the engine's, a
// profile, a log, analytics beside the profile, a seed and a wall clock, as a small recipe says.
// Each command then loads its first scene and adds the systems it drives (the bot, sound,
// drawing), which need the command's own objects.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/log_record.h"
#include "engine/profile/profile_stores.h"
#include "engine/scene_catalog.h"

namespace vel::app {

// Where the diagnostic log goes.
struct LogSink {
  enum class To { Nothing, Terminal, File };
  To to = To::Nothing;
  std::string file;  // with To::File: appended to
  LogLevel level = LogLevel::Info;
  // With To::File, what a file that cannot be opened does: unset, the composition fails; set,
  // it is told why and the log goes to the terminal instead.
  std::function<void(const std::string& why)> toTerminalIfFileFails;
  // With a file opened: warnings and errors (and `level`, when higher) also reach the terminal.
  bool echoWarnings = false;
};

struct EngineRecipe {
  std::filesystem::path scenesDir;      // empty: the installed scenes
  std::optional<SceneCatalog> catalog;  // the scene index, when the command has read it already
  double step = 1.0 / 60.0;             // the fixed step, seconds
  std::uint32_t seed = 1;
  std::uint64_t wallClock = 0;  // ticks the wall clock stands at; 0: the system's local time
  // The game's profile, when the command opened it itself; else the SQLite file `profileFile`,
  // opened once the engine exists; else, with no file either, a fresh profile in memory.
  std::unique_ptr<ProfileStore> profile;
  std::filesystem::path profileFile;
  // Wraps the store opened from `profileFile` or made in memory (the bot's run counts its
  // commits); unset: the store as it is.
  std::function<std::unique_ptr<ProfileStore>(std::unique_ptr<CommittingProfileStore>)> wrapProfile;
  // The profile's file: the analytics are written as "analytics.jsonl" in its folder. Empty:
  // the analytics are only recorded in memory.
  std::filesystem::path analyticsBeside;
  LogSink log;
  // The settings of a run without a window (headlessSettings()); the window sets the player's.
  bool headlessSettings = true;
  // Every ad ready and every rewarded video watched to its end at once (the bot, scenarios).
  bool adsAlwaysReady = false;
  // Components of the caller's own, registered after the game's (tests, extra scenarios).
  std::function<void(ComponentRegistry&)> registerExtra;
};

// The engine the recipe describes; null with `error` saying why (a profile file that cannot be
// opened, a log file that cannot be written).
std::unique_ptr<Engine> composeEngine(EngineRecipe recipe, std::string& error);

// The fixed wall clock of repeatable headless runs: 2026-01-01 12:00:00.
std::uint64_t fixedWallClock();

}  // namespace vel::app

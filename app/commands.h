// The subcommands of the `vellicor` executable. Each one is a row of the table in main.cpp: its
// name, a one-line summary and a `define` function that adds its options and returns its run.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vel::app {

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0;      // the run did its job (a lost level is a success too)
inline constexpr int kExitFailed = 1;  // the run itself failed
inline constexpr int kExitUsage = 2;   // the command line asked for something impossible

// What every command says when its profile could not be saved (a full disk, a locked file):
// where the progress is missing and what the player can do; the command then exits
// kExitFailed.
std::string savingFailedMessage(const std::filesystem::path& profile);

// What a subcommand does once its command line is parsed; returns the exit status.
using Run = std::function<int()>;

struct Subcommand {
  const char* name;
  const char* summary;
  // Adds the subcommand's options and arguments to `cmd` and returns its run.
  Run (*define)(CLI::App& cmd);
};

// The table of subcommands, in the order `vellicor help` lists them.
const std::vector<Subcommand>& subcommands();

struct ScenarioOptions {
  std::string scenesDir;  // empty: the installed scenes/
  double dt = 1.0 / 60.0;
  std::vector<std::string> files;
};
// Runs scenario files; returns the process exit status.
int runScenarios(const ScenarioOptions& options);
Run defineScenario(CLI::App& cmd);

struct PlayOptions {
  std::string scenesDir;          // empty: the installed scenes/
  std::string profilePath;        // empty: the default profile location
  int level = 0;                  // 0: the stored "CurrentLevel"
  double seconds = 0;             // 0: until the level ends
  std::string logFile;            // empty: the diagnostic log goes to stderr
  std::string logLevel = "info";  // trace, debug, info, warning or error
  bool fromStart = false;         // through the loading scene, the menu and the level selection
};
// Plays the gameplay scene headless and prints the heads-up display; returns the exit status.
int runPlay(const PlayOptions& options);
Run definePlay(CLI::App& cmd);

// `vellicor autoplay` (app/autoplay/): the bot, and the monkey.
Run defineAutoplay(CLI::App& cmd);

// The longest step and the longest headless run the command line accepts, in seconds.
inline constexpr double kMaxStep = 1.0;
inline constexpr double kMaxPlaySeconds = 86400.0;

// The scenes folder of dataDir(): the installed one, else the source tree's.
std::string defaultScenesDir();

}  // namespace vel::app

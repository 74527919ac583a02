// The subcommands of the `vellicor` executable.
#pragma once

#include <string>
#include <vector>

namespace vel::app {

struct ScenarioOptions {
  std::string scenesDir;  // empty: the installed scenes/
  double dt = 1.0 / 60.0;
  std::vector<std::string> files;
};
// Runs scenario files; returns the process exit status.
int runScenarios(const ScenarioOptions& options);

struct PlayOptions {
  std::string scenesDir;    // empty: the installed scenes/
  std::string profilePath;  // empty: the default profile location
  int level = 0;            // 0: the stored "CurrentLevel"
  double seconds = 0;       // 0: until the level ends
  std::string logFile;      // empty: the diagnostic log goes to stderr
  std::string logLevel = "info";  // trace, debug, info, warning or error
  bool fromStart = false;  // through the loading scene, the menu and the level selection
};
// Plays the gameplay scene headless and prints the heads-up display; returns the exit status.
int runPlay(const PlayOptions& options);

// The scenes folder of dataDir(): the installed one, else the source tree's.
std::string defaultScenesDir();

}  // namespace vel::app

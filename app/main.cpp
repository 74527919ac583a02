// vellicor: the game's executable (the window, headless play, the scenario runner).
#include <CLI/CLI.hpp>

#include "app/commands.h"
#include "app/window/window_command.h"

int main(int argc, char** argv) {
  CLI::App cli{"White Vellicor: raise a family of big cats and survive the wild."};
  cli.require_subcommand(0, 1);

  vel::app::PlayOptions play;
  auto* playCmd = cli.add_subcommand("play", "Play the stored level headless, printing the HUD");
  playCmd->add_option("--level", play.level, "Write \"CurrentLevel\" = N first (1..15)")
      ->check(CLI::Range(1, 15));
  playCmd
      ->add_option("--seconds", play.seconds,
                   "Stop after S game seconds (default: the level's end)")
      ->check(CLI::NonNegativeNumber);
  playCmd->add_option("--profile", play.profilePath,
                      "Profile file (default: the player's profile)");
  playCmd->add_option("--scenes", play.scenesDir, "Scenes folder (default: the installed scenes)");
  playCmd->add_option("--log", play.logFile,
                      "Append the diagnostic log to this file (default: stderr)");
  playCmd->add_option("--log-level", play.logLevel, "Lowest level of log lines written")
      ->check(CLI::IsMember({"trace", "debug", "info", "warning", "error"}));

  vel::app::ScenarioOptions scenario;
  auto* scenarioCmd =
      cli.add_subcommand("scenario", "Run scenario files against the game, headless");
  scenarioCmd->add_option("--scenes", scenario.scenesDir,
                          "Scenes folder (default: the installed scenes)");
  scenarioCmd->add_option("--dt", scenario.dt, "Fixed step in seconds (default 1/60)")
      ->check(CLI::PositiveNumber);
  scenarioCmd->add_option("files", scenario.files, "Scenario files")->required();

  vel::app::WindowOptions window;
  auto* windowCmd = cli.add_subcommand("window", "Play in a window (the default with no command)");
  windowCmd->add_option("--profile", window.profilePath,
                        "Profile file (default: the player's profile)");
  windowCmd->add_option("--scenes", window.scenesDir,
                        "Scenes folder (default: the installed scenes)");
  windowCmd->add_option("--width", window.width, "Window width in pixels")
      ->check(CLI::Range(160, 8192));
  windowCmd->add_option("--height", window.height, "Window height in pixels")
      ->check(CLI::Range(120, 8192));
  windowCmd->add_flag("--fullscreen", window.fullscreen, "Fill the primary monitor");
  windowCmd->add_option("--vsync", window.vsync, "Wait for the screen's refresh (on or off)")
      ->check(CLI::IsMember({"on", "off"}));
  windowCmd->add_option("--level", window.level, "Start straight in level N (1..15)")
      ->check(CLI::Range(1, 15));
  windowCmd->add_option("--scene", window.scene, "Start in this scene instead (by name)");
  windowCmd
      ->add_option("--frames", window.frames, "Run exactly N fixed steps, one per frame, then quit")
      ->check(CLI::PositiveNumber);
  windowCmd->add_option("--screenshot", window.screenshot,
                        "With --frames: write the last frame (PNG)");
  windowCmd->add_option("--seconds", window.seconds, "Quit after S game seconds")
      ->check(CLI::NonNegativeNumber);
  windowCmd
      ->add_option("--quality", window.quality, "Force quality 1..3 (default: the game's setting)")
      ->check(CLI::Range(1, 3));
  windowCmd->add_option("--status-file", window.statusFile,
                        "Write the player's position here every frame");
  windowCmd->add_flag("--bench", window.bench, "Time frames of the busiest level at each quality");
  windowCmd->add_flag("--probe", window.probe, "Exit 0 when a display can be opened, 1 when not");
  windowCmd->add_option("--log", window.logFile,
                        "Append the diagnostic log to this file (default: stderr)");
  windowCmd->add_option("--log-level", window.logLevel, "Lowest level of log lines written")
      ->check(CLI::IsMember({"trace", "debug", "info", "warning", "error"}));

  CLI11_PARSE(cli, argc, argv);

  if (*playCmd) return vel::app::runPlay(play);
  if (*scenarioCmd) return vel::app::runScenarios(scenario);
  if (*windowCmd) return vel::app::runWindow(window);
  // No command: the window when there is a display, else headless play.
  if (vel::app::displayAvailable()) return vel::app::runWindow(window);
  std::cout << "no display: playing headless (vellicor play)\n";
  return vel::app::runPlay(play);
}

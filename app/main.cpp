// vellicor: the game's executable (headless play, the scenario runner).
#include <CLI/CLI.hpp>

#include "app/commands.h"

int main(int argc, char** argv) {
  CLI::App cli{"White Vellicor: raise a family of big cats and survive the wild."};
  cli.require_subcommand(0, 1);

  vel::app::PlayOptions play;
  auto* playCmd = cli.add_subcommand("play", "Play the stored level headless, printing the HUD");
  playCmd->add_option("--level", play.level, "Write \"CurrentLevel\" = N first (1..15)")
      ->check(CLI::Range(1, 15));
  playCmd->add_option("--seconds", play.seconds, "Stop after S game seconds (default: the level's end)")
      ->check(CLI::NonNegativeNumber);
  playCmd->add_option("--profile", play.profilePath, "Profile file (default: the player's profile)");
  playCmd->add_option("--scenes", play.scenesDir, "Scenes folder (default: the installed scenes)");
  playCmd->add_option("--log", play.logFile, "Append the diagnostic log to this file (default: stderr)");
  playCmd->add_option("--log-level", play.logLevel, "Lowest level of log lines written")
      ->check(CLI::IsMember({"trace", "debug", "info", "warning", "error"}));
  playCmd->add_flag("--from-start", play.fromStart,
                    "Start in the loading scene and go through the menu to the level");

  vel::app::ScenarioOptions scenario;
  auto* scenarioCmd = cli.add_subcommand("scenario", "Run scenario files against the game, headless");
  scenarioCmd->add_option("--scenes", scenario.scenesDir, "Scenes folder (default: the installed scenes)");
  scenarioCmd->add_option("--dt", scenario.dt, "Fixed step in seconds (default 1/60)")
      ->check(CLI::PositiveNumber);
  scenarioCmd->add_option("files", scenario.files, "Scenario files")->required();

  CLI11_PARSE(cli, argc, argv);

  if (*playCmd) return vel::app::runPlay(play);
  if (*scenarioCmd) return vel::app::runScenarios(scenario);
  std::cout << cli.help();
  return 0;
}

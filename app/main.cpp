// vellicor: the game's executable (headless play, the scenario runner).
#include <CLI/CLI.hpp>
#include <iostream>
#include <sstream>

#include "app/autoplay/autoplay.h"
#include "app/commands.h"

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

  vel::autoplay::AutoplayOptions autoplay;
  std::string levels = "1-15";
  auto* autoplayCmd = cli.add_subcommand(
      "autoplay",
      "A bot plays the levels through the game's controls (or --monkey tries to break it)");
  autoplayCmd->add_option("--profile", autoplay.profilePath,
                          "Profile file (default: a fresh one in memory)");
  autoplayCmd->add_option("--seed", autoplay.seed, "Random seed of the game (and of the monkey)");
  autoplayCmd->add_option("--levels", levels, "The levels to play, A-B (default 1-15)");
  autoplayCmd->add_option("--scenes", autoplay.scenesDir,
                          "Scenes folder (default: the installed scenes)");
  autoplayCmd->add_option(
      "--log", autoplay.logFile,
      "Append the diagnostic log to this file (default: warnings and errors to stderr)");
  autoplayCmd->add_flag(
      "--monkey", autoplay.monkey,
      "Press, type and steer at random, checking the game's rules after every frame");
  autoplayCmd->add_flag("--trace", autoplay.trace,
                        "The bot tells each screen it sees and each press");
  autoplayCmd->add_option("--seconds", autoplay.seconds, "The monkey's game seconds (default 60)")
      ->check(CLI::PositiveNumber);

  CLI11_PARSE(cli, argc, argv);

  if (*playCmd) return vel::app::runPlay(play);
  if (*scenarioCmd) return vel::app::runScenarios(scenario);
  if (*autoplayCmd) {
    int a = 0, b = 0;
    char dash = 0;
    std::istringstream in(levels);
    if (!(in >> a) || (in >> dash && (dash != '-' || !(in >> b))) || a < 1 || a > 15) {
      std::cerr << "vellicor autoplay: --levels takes A-B with 1 <= A <= B <= 15, got " << levels
                << "\n";
      return 2;
    }
    if (dash == 0) b = a;
    if (b < a || b > 15) {
      std::cerr << "vellicor autoplay: --levels takes A-B with 1 <= A <= B <= 15, got " << levels
                << "\n";
      return 2;
    }
    autoplay.first = a;
    autoplay.last = b;
    return vel::autoplay::runAutoplay(autoplay);
  }
  std::cout << cli.help();
  return 0;
}

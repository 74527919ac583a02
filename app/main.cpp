// vellicor: the game's executable (the window, headless play, the scenario runner, the bot).
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "app/cli/option_checks.h"
#include "app/commands.h"
#include "app/window/window_command.h"

namespace vel::app {

const std::vector<Subcommand>& subcommands() {
  // Built on the first call and kept until the program ends, so the returned reference and the
  // entries in it stay valid for all callers.
  static const std::vector<Subcommand> table = {
      {"play", "Play the stored level headless, printing the HUD", definePlay},
      {"scenario", "Run scenario files against the game, headless", defineScenario},
      {"autoplay", "A bot plays the levels through the controls; --monkey tries to break the game",
       defineAutoplay},
      {"window", "Play in a window (what vellicor does with no command)", defineWindow},
  };
  return table;
}

}  // namespace vel::app

namespace {

constexpr const char* kProgram = "vellicor";

// `vellicor help [COMMAND]`: the overview, or one subcommand's options.
int help(const CLI::App& cli, const std::string& topic) {
  // The formatter directly: App::help() would describe the selected subcommand, "help" itself.
  if (topic.empty()) {
    std::cout << cli.get_formatter()->make_help(&cli, kProgram, CLI::AppFormatMode::Normal);
    return vel::app::kExitOk;
  }
  // The filter that accepts everything is needed: without one, CLI11 returns just the subcommands
  // found on the command line, which here would be "help" itself.
  for (const CLI::App* sub : cli.get_subcommands([](const CLI::App*) { return true; }))
    if (sub->get_name() == topic) {
      std::cout << sub->get_formatter()->make_help(sub, std::string(kProgram) + " " + topic,
                                                   CLI::AppFormatMode::Normal);
      return vel::app::kExitOk;
    }
  std::cerr << kProgram << ": help: there is no command " << vel::app::excerpt(topic)
            << "; the commands are";
  for (const auto& s : vel::app::subcommands()) std::cerr << ' ' << s.name;
  // "help" is not a row of the table, so it is added to the list by hand.
  std::cerr << " and help\n";
  return vel::app::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vel::app;
  CLI::App cli{"White Vellicor: raise a family of big cats and survive the wild.", kProgram};
  cli.set_version_flag("--version", std::string(kProgram) + " " + VELLICOR_VERSION);
  // Zero is allowed so that the bare program name starts the game, and at most one so that a
  // single run is chosen below.
  cli.require_subcommand(0, 1);

  // Pairs each parser with its run. The pointers stay good because `cli` owns the subcommands and
  // outlives this list.
  std::vector<std::pair<CLI::App*, Run>> runs;
  for (const Subcommand& s : subcommands()) {
    CLI::App* cmd = cli.add_subcommand(s.name, s.summary);
    // define() runs for every row before parsing, as the parser must know all options by then; the
    // run it returns is called later, and only for the command given.
    runs.emplace_back(cmd, s.define(*cmd));
  }
  std::string topic;
  CLI::App* helpCmd = cli.add_subcommand("help", "Show the commands, or one command's options");
  helpCmd->add_option("command", topic, "The command to explain");

  // The help and version requests are also ParseErrors in CLI11, so their handlers must stand
  // before the general one, or "--help" would be reported as a usage error. For them cli.exit()
  // prints the text and gives status 0.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << kProgram << ": " << shortened(e.what()) << "\n"
              << "Run \"" << kProgram << " help\" for the commands and their options.\n";
    return kExitUsage;
  }

  // An App converts to true once it was met on the command line. Help is tested apart, since
  // `runs` has no entry for it.
  if (*helpCmd) return help(cli, topic);
  for (auto& [cmd, run] : runs)
    if (*cmd) return run();
  // No command: the game in a window, or headless play where no display can be opened.
  if (displayAvailable()) return runWindow(WindowOptions{});
  std::cout << kProgram << ": no display, playing headless (\"" << kProgram << " play\")\n";
  // Default options mean the stored level and the default profile, played until the level ends.
  return runPlay(PlayOptions{});
}

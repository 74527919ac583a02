/*
 * Runs each scenario file through its own ScenarioFileRun and adds that run's counts to the totals
 * from which finish() takes the exit status. defineScenario() binds the command line to a set of
 * options and returns a callable that runs the files with them.
 */
#include "app/scenario/scenario_runner.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "app/cli/option_checks.h"
#include "app/commands.h"
#include "app/scenario/scenario_file_run.h"
#include "engine/engine.h"

namespace vel::app {

ScenarioRunner::ScenarioRunner(std::ostream& out, std::filesystem::path scenesDir, double dt)
    : out_(out), scenesDir_(std::move(scenesDir)), dt_(dt) {}

bool ScenarioRunner::runFile(const std::string& file) {
  int passed = 0;
  int failed = 0;
  try {
    ScenarioFileRun run(out_, file, scenesDir_, dt_, registerExtra);
    run.run();
    passed = run.passed();
    failed = run.failed();
  } catch (const std::exception& e) {
    // Only the engine's own set-up or teardown can get here; it counts as one failed check.
    out_ << shortened(file + ":0: expected a fresh engine, got an error: " + e.what()) << '\n';
    // An exception skips the copying of the run's counts, so both are still 0 here; raising failed
    // to 1 keeps the file from being reported as ok.
    failed = failed > 0 ? failed : 1;
  }
  passed_ += passed;
  failed_ += failed;
  out_ << (failed == 0 ? "ok " : "FAIL ") << shortened(file) << '\n';
  return failed == 0;
}

int ScenarioRunner::finish() {
  out_ << passed_ << " passed, " << failed_ << " failed" << std::endl;
  return failed_ == 0 ? 0 : 1;
}

int runScenarios(const ScenarioOptions& options) {
  ScenarioRunner runner(
      std::cout, options.scenesDir.empty() ? defaultScenesDir() : options.scenesDir, options.dt);
  for (const std::string& file : options.files) runner.runFile(file);
  return runner.finish();
}

Run defineScenario(CLI::App& cmd) {
  // Shared because CLI11 writes into these fields when it parses, after this function has
  // returned; the returned callable's copy keeps them alive until then.
  auto options = std::make_shared<ScenarioOptions>();
  cmd.add_option("--scenes", options->scenesDir, "Scenes folder (default: the installed scenes)");
  cmd.add_option("--dt", options->dt, "Fixed step in seconds (default 1/60)")
      ->check(secondsUpTo(kMaxStep, "seconds for one step"));
  cmd.add_option("files", options->files, "Scenario files")->required();
  return [options] { return runScenarios(*options); };
}

}  // namespace vel::app

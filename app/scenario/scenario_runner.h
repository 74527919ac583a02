// The headless scenario runner: runs scenario files, each in a fresh engine, and counts checks.
// The language is described in docs/scenarios.md.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace vel {
class ComponentRegistry;
}

namespace vel::app {

class ScenarioRunner {
 public:
  // Reports go to `out`: "ok FILE" / "FAIL FILE" per file, one "FILE:LINE: expected ..., got
  // ..." line per failed check, dumps, and the summary.
  ScenarioRunner(std::ostream& out, std::filesystem::path scenesDir, double dt);

  // Extra component classes for every fresh engine, registered after the engine's and the
  // game's own (tests register probes here).
  std::function<void(ComponentRegistry&)> registerExtra;

  // Runs one file in a fresh engine; true when every check held and no line failed.
  bool runFile(const std::string& file);

  int passed() const { return passed_; }
  int failed() const { return failed_; }
  // Prints "N passed, M failed" and returns the exit status: 0 only when nothing failed.
  int finish();

 private:
  std::ostream& out_;
  std::filesystem::path scenesDir_;
  double dt_;
  int passed_ = 0;
  int failed_ = 0;
};

}  // namespace vel::app

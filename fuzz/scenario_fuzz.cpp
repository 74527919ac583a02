// The scenario runner on any bytes: the input is a scenario file run against the game's own
// scenes. A file either runs or fails with a message naming its line; it never crashes.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "app/scenario/scenario_runner.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path input = vel::fuzz::workDir() / "fuzz.scn";
  vel::fuzz::writeFile(input, data, size);
  std::ostringstream out;
  vel::app::ScenarioRunner runner(out, VELLICOR_SCENES_DIR, 1.0 / 60.0);
  runner.runFile(input.string());
  return 0;
}

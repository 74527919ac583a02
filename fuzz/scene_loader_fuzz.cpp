// The scene loader on any bytes: the input is a scene file inside a copy of the game's scenes
// folder (so its includes and prefabs can name the real ones) and is loaded with every engine
// and game component registered. A load either builds the scene or reports errors; it never
// crashes, hangs or runs out of memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene_files/scene_loader.h"
#include "fuzz/fuzz_support.h"
#include "game/register_game_components.h"

namespace {

struct Setup {
  vel::Engine engine{vel::EngineConfig{}};
  std::filesystem::path scenes = vel::fuzz::workDir() / "scenes";
  std::filesystem::path input = scenes / "tiger_scene" / "fuzz.json";

  Setup() {
    vel::registerEngineComponents(engine.registry());
    vel::registerGameComponents(engine.registry());
    engine.logRecord().disableSink();
    std::filesystem::copy(VELLICOR_SCENES_DIR, scenes,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  vel::fuzz::writeFile(setup.input, data, size);
  std::vector<std::string> errors;
  auto scene = setup.engine.newScene("Fuzz");
  vel::loadSceneFile(setup.engine.registry(), *scene, setup.scenes, setup.input, errors);
  return 0;
}

// Loading the gameplay scene from its files: parsing, include and prefab expansion, building
// every object and binding every field and reference (no hook runs).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene_files/scene_loader.h"
#include "game/register_game_components.h"

namespace {

void BM_SceneLoad(benchmark::State& state) {
  vel::Engine engine{vel::EngineConfig{}};
  vel::registerEngineComponents(engine.registry());
  vel::registerGameComponents(engine.registry());
  const std::filesystem::path scenes = VELLICOR_SCENES_DIR;
  std::vector<std::string> errors;
  std::size_t objects = 0;
  for (auto _ : state) {
    auto scene = engine.newScene("Tiger Scene");
    if (!vel::loadSceneFile(engine.registry(), *scene, scenes,
                            scenes / "tiger_scene/tiger_scene.json", errors)) {
      state.SkipWithError(errors.empty() ? "load failed" : errors.front().c_str());
      return;
    }
    objects = scene->objects().size();
    benchmark::DoNotOptimize(scene);
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace

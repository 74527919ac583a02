// Laying out the menu scene's widgets for a 1280 x 720 window at UI scale 200 %: a frame whose
// widgets did not change (the fit is reused), and one where the scale changed (every screen's
// fit is searched again, as when a panel opens or the player steps the scale).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene_files/scene_loader.h"
#include "engine/ui/ui_layout.h"
#include "game/register_game_components.h"

namespace {

void layoutFrames(benchmark::State& state, bool refit) {
  vel::Engine engine{vel::EngineConfig{}};
  vel::registerEngineComponents(engine.registry());
  vel::registerGameComponents(engine.registry());
  const std::filesystem::path scenes = VELLICOR_SCENES_DIR;
  std::vector<std::string> errors;
  auto scene = engine.newScene("MainMenu");
  if (!vel::loadSceneFile(engine.registry(), *scene, scenes, scenes / "main_menu.json", errors)) {
    state.SkipWithError(errors.empty() ? "load failed" : errors.front().c_str());
    return;
  }
  vel::UiLayout layout;
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    layout.update(*scene, 1280, 720, refit && odd ? 1.75f : 2.0f);
    benchmark::DoNotOptimize(layout.nodes().data());
  }
  state.counters["widgets"] = static_cast<double>(layout.nodes().size());
}

void BM_UiLayoutFrame(benchmark::State& state) {
  layoutFrames(state, false);
}
void BM_UiLayoutRefit(benchmark::State& state) {
  layoutFrames(state, true);
}
BENCHMARK(BM_UiLayoutFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiLayoutRefit)->Unit(benchmark::kMicrosecond);

}  // namespace

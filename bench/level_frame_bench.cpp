// One frame of a real level in play: the gameplay scene from scenes/, level 10 after its
// briefing, with N wild animals subscribed to the level controller's Move event: the level's
// own animals topped up with copies of its first target, laid out on a grid 6 units apart
// around the player, as a crowded level would hold them (those within 15 units hunt).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/register_game_components.h"
#include "platform/scene.h"

namespace {

void BM_LevelFrame(benchmark::State& state) {
  const int subscribers = static_cast<int>(state.range(0));
  GameplayHandlerScript::Move.clear();
  vel::EngineConfig config;
  config.scenesDir = VELLICOR_SCENES_DIR;
  vel::Engine engine(config);
  vel::registerEngineComponents(engine.registry());
  vel::registerGameComponents(engine.registry());
  engine.logRecord().disableSink();
  keys::write(keys::Tutorial, 1);
  keys::write(keys::CurrentLevel, 10);
  std::string error;
  if (!engine.loadSceneNow("Tiger Scene", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto* controller = vel::scene::find<GameplayHandlerScript>();
  controller->ObjectiveOkBtnClicked();
  engine.frame();

  vel::GameObject* target = vel::childAt(controller->CL, {1, 0});
  const vel::Vec3 at = controller->Player->position();
  const int side = static_cast<int>(std::ceil(std::sqrt(subscribers + 1.0)));
  for (int i = static_cast<int>(GameplayHandlerScript::Move.size()), cell = 0; i < subscribers;
       ++cell) {
    const int gx = cell % side - side / 2, gz = cell / side - side / 2;
    if (gx == 0 && gz == 0) continue;  // the player's own place
    const vel::Vec3 p =
        at + vel::Vec3{6.0f * static_cast<float>(gx), 0, 6.0f * static_cast<float>(gz)};
    vel::scene::copy(*target, p, vel::Quat::identity(), target->parent()).setActive(true);
    ++i;
  }
  engine.frame();
  for (auto _ : state) {
    controller->timeRemaining = 100;  // keep the level running however long this takes
    controller->stamina = 100;
    controller->currenthealth = 100;
    engine.frame();
  }
  state.counters["subscribers"] = static_cast<double>(GameplayHandlerScript::Move.size());
  state.SetItemsProcessed(state.iterations() * subscribers);
  GameplayHandlerScript::Move.clear();
}
BENCHMARK(BM_LevelFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

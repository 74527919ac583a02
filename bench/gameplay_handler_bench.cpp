// Cost of the level controller's own per-frame update during play: the timer and its text,
// raising Move (no subscribers, so only the controller's share is measured), the stamina drain
// and its text, and a level watcher whose condition holds (level 10 revealing its target 2
// every frame). The texts are built on the stack, so steady state does not allocate. The
// budget is a small fraction of a 60 Hz frame: well under 5 microseconds in a release build.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "platform/components/image.h"
#include "platform/components/minimap_marker.h"
#include "platform/components/text.h"

namespace {

void BM_LevelControllerUpdate(benchmark::State& state) {
  vel::Engine engine{vel::EngineConfig{}};
  GameplayHandlerScript::Move.clear();
  vel::registerEngineComponents(engine.registry());
  engine.setProfile(std::make_unique<vel::MemoryProfileStore>());
  keys::write(keys::Tutorial, 1);
  keys::write(keys::CurrentLevel, 10);

  auto s = engine.newScene("Tiger Scene");
  auto& controllerObject = s->create("Level Controller", nullptr);
  auto* gh = &controllerObject.add<GameplayHandlerScript>();
  gh->timeText = &s->create("timeText", nullptr).add<vel::Text>();
  gh->StaminaText = &s->create("StaminaText", nullptr).add<vel::Text>();
  gh->StaminaBar = &s->create("StaminaBar", nullptr).add<vel::Image>();
  auto& levels = s->create("Levels", nullptr);
  gh->LevelsObject = &levels;
  for (int n = 1; n <= 15; ++n) {
    auto& root = s->create("Level", &levels);
    auto& targets = s->create("Targets", &root);
    for (int k = 0; k < 5; ++k) {
      auto& target = s->create("Target", &targets);
      auto& marked = s->create("Marked", &target);
      marked.add<vel::MinimapMarker>();
      for (int j = 0; j <= 4; ++j) s->create("Part", &marked);
    }
  }
  engine.startScene(std::move(s));
  gh->ObjectiveOkBtnClicked();
  gh->currentKillCount = 2;
  engine.frame();

  for (auto _ : state) {
    gh->timeRemaining = 100;  // keep the timer counting
    gh->stamina = 50;
    gh->onUpdate();
    benchmark::DoNotOptimize(gh->timeText->text.data());
  }
  GameplayHandlerScript::Move.clear();
}
BENCHMARK(BM_LevelControllerUpdate);

}  // namespace

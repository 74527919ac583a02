// Cost of the wild animals per animal per frame, with every animal inside the player's
// awareness range (the expensive case: each one measures, logs, steers and turns).
//   BM_WildlifeMovementStep: raising Move alone (the animals' movement steps).
//   BM_WildlifeFrame: a whole engine frame (movement, agents walking, trigger search, log).
// The "per_animal" counter is the time per animal; it should stay flat as the herd grows.
//
// Both play the herd for ten seconds before timing. Every animal starts turned away from its
// route and turns in its first second or two, all at once; after that a few of them are turning
// at any time. The timing runs for a fraction of a second, which is hundreds of thousands of
// frames of a small herd but fewer than a hundred of a herd of 100,000: without the warm-up the
// large herd would be measured in its opening turn and the small one in play.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/wildlife/enemy_script.h"
#include "platform/components/animator.h"
#include "platform/components/box_collider.h"
#include "platform/components/image.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/minimap_marker.h"
#include "platform/components/nav_agent.h"

namespace {

// A level controller, the player at the origin and `n` animals of mixed kinds spread evenly
// through a ball of radius 4 to 14 around the player (inside awareness, outside fight range).
// Each has two route points 8 units apart at its own height, so it keeps walking between
// them. Boxes are half a unit, so that neighbours do not overlap, as animals in a level don't.
class Herd {
 public:
  // `shown`: whether the herd starts active; otherwise it waits, hidden, under "Herd".
  explicit Herd(int n, bool shown = true) : engine_(vel::EngineConfig{}) {
    GameplayHandlerScript::Move.clear();
    vel::registerEngineComponents(engine_.registry());
    engine_.setProfile(std::make_unique<vel::MemoryProfileStore>());
    keys::write(keys::Tutorial, 1);
    keys::write(keys::CurrentLevel, 1);

    auto s = engine_.newScene("Tiger Scene");
    vel::GameObject& controllerObject = s->create("Level Controller", nullptr);
    controller_ = &controllerObject.add<GameplayHandlerScript>();
    controller_->Player = &s->create("Player", nullptr);
    herd_ = &s->create("Herd", nullptr);
    herd_->setActive(shown);

    const AnimalType kinds[] = {AnimalType::Rabbit,   AnimalType::Fox,   AnimalType::Deer,
                                AnimalType::Sheep,    AnimalType::Moose, AnimalType::Pig,
                                AnimalType::Crocodile};
    const float golden = 2.39996323f;  // golden angle: an even spread without a grid
    for (int i = 0; i < n; ++i) {
      const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
      const float radius = 4 + 10 * std::cbrt(t);
      const float height = (2 * t - 1) * radius * 0.9f;
      const float flat = std::sqrt(radius * radius - height * height);
      const float angle = golden * static_cast<float>(i);
      const vel::Vec3 at{flat * std::cos(angle), height, flat * std::sin(angle)};

      vel::GameObject& target = s->create("Target" + std::to_string(i), herd_);
      vel::GameObject& animal = s->create("Animal", &target);
      animal.setLocalPosition(at);
      auto& script = animal.add<EnemyScript>();
      script.AnimalTyp = kinds[i % 7];
      animal.add<vel::NavAgent>();
      animal.add<vel::Animator>();
      animal.add<vel::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
      animal.add<vel::MinimapMarker>();
      for (int c = 0; c < 4; ++c) s->create("Part", &animal);
      vel::GameObject& canvas = s->create("Canvas", animal.child(3));
      s->create("Bar", &canvas).add<vel::Image>();

      vel::GameObject& points = s->create("Points", &target);
      const vel::Vec3 across{-std::sin(angle) * 4, 0, std::cos(angle) * 4};
      for (const vel::Vec3& p : {at + across, at - across}) {
        vel::GameObject& point = s->create("Point", &points);
        point.setLocalPosition(p);
        point.add<vel::MeshRenderer>();
      }
    }
    engine_.startScene(std::move(s));
    engine_.frame();  // the controller's start-up
    keepPlaying();
  }
  ~Herd() { GameplayHandlerScript::Move.clear(); }

  // Holds the level in play however long the benchmark runs (stamina would run out).
  void keepPlaying() {
    controller_->isGameStart = true;
    controller_->stamina = 100;
  }
  // Ten seconds of play at the engine's fixed step: see the top of this file.
  void warmUp() {
    for (int frame = 0; frame < kWarmUpFrames; ++frame) {
      keepPlaying();
      engine_.frame();
    }
  }
  static constexpr int kWarmUpFrames = 600;
  vel::Engine& engine() { return engine_; }
  vel::GameObject& herd() { return *herd_; }

 private:
  vel::Engine engine_;
  vel::GameObject* herd_ = nullptr;
  GameplayHandlerScript* controller_ = nullptr;
};

void reportPerAnimal(benchmark::State& state, int n) {
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["per_animal"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WildlifeMovementStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Herd herd(n);
  herd.warmUp();
  for (auto _ : state) {
    herd.keepPlaying();
    GameplayHandlerScript::Move.raise();
  }
  reportPerAnimal(state, n);
}

void BM_WildlifeFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Herd herd(n);
  herd.warmUp();
  for (auto _ : state) {
    herd.keepPlaying();
    herd.engine().frame();
  }
  reportPerAnimal(state, n);
}

// Showing a hidden herd of N animals that was shown before: each one's activation (its parts,
// its route, its flags) and its subscription to Move. The first showing, which also notes
// references and finds flags by name, is BM_HerdFirstActivation's; hiding it again between
// runs is not timed.
void BM_HerdActivation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Herd herd(n, false);
  herd.herd().setActive(true);
  herd.herd().setActive(false);
  for (auto _ : state) {
    herd.herd().setActive(true);
    state.PauseTiming();
    herd.herd().setActive(false);
    state.ResumeTiming();
  }
  reportPerAnimal(state, n);
}

// The same for a herd shown for the first time since the scene started, which also notes the
// references its components hold and finds the animators' flags by name.
void BM_HerdFirstActivation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto herd = std::make_unique<Herd>(n, false);
    state.ResumeTiming();
    herd->herd().setActive(true);
    state.PauseTiming();
    herd.reset();
    state.ResumeTiming();
  }
  reportPerAnimal(state, n);
}

// Hiding a shown herd of N animals in scene order: each one's deactivation and its removal
// from Move (the first subscribed goes first). Showing it again between runs is not timed.
void BM_HerdDeactivation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Herd herd(n);
  for (auto _ : state) {
    herd.herd().setActive(false);
    state.PauseTiming();
    herd.herd().setActive(true);
    state.ResumeTiming();
  }
  reportPerAnimal(state, n);
}

BENCHMARK(BM_WildlifeMovementStep)->RangeMultiplier(10)->Range(10, 100000);
BENCHMARK(BM_WildlifeFrame)->RangeMultiplier(10)->Range(10, 100000);
BENCHMARK(BM_HerdActivation)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_HerdFirstActivation)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_HerdDeactivation)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

// Cost of the wild animals per animal per frame, with every animal inside the player's
// awareness range (the expensive case: each one measures, logs, steers and turns).
//   BM_WildlifeMovementStep: raising Move alone (the animals' movement steps).
//   BM_WildlifeFrame: a whole engine frame (movement, agents walking, trigger search, log).
// The "per_animal" counter is the time per animal; it should stay flat as the herd grows.
//
// Both play the herd for ten seconds before timing (why: bench/wildlife_herds.h). The frame
// against the plain loop is bench/wildlife_lower_bound_bench.cpp's.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/wildlife_herds.h"

namespace {

using wildlife_bench::Herd;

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

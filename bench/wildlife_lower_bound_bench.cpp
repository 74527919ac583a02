// The wild animals' frame against the yardstick, `LowerBoundHerd` (bench/wildlife_herds.h): the
// same per-animal work written as one plain loop over struct-of-arrays.
//   BM_WildlifeLowerBound: the plain loop alone, per animal.
//   BM_WildlifeFrameOverLowerBound: the engine's frame and the plain loop timed in turns within
//     one run, and their ratio. This machine's cores change speed from one minute to the next
//     (a host shared with others), by more than the gap the ratio is judged by: two benchmarks
//     run a minute apart compare the host's moods as much as the code. Taken in turns of a few
//     milliseconds, both see the same host.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/wildlife_herds.h"

namespace {

using wildlife_bench::Herd;
using wildlife_bench::LowerBoundHerd;

void BM_WildlifeLowerBound(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LowerBoundHerd herd(n);
  herd.warmUp();
  for (auto _ : state) {
    benchmark::DoNotOptimize(herd.frame(1.0f / 60));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["per_animal"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_animal"] = LowerBoundHerd::kBytesPerAnimal;
}

// One iteration is a turn of each: a few milliseconds of engine frames, then as many frames of
// the plain loop. The first frame of each turn is played untimed, so that each herd is timed
// with its own data in the caches as it would be frame after frame, not after the other herd
// pushed it out. The reported time is the engine's frames'; "ratio" is the engine's time over
// the plain loop's for the same number of frames.
void BM_WildlifeFrameOverLowerBound(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int n = static_cast<int>(state.range(0));
  Herd herd(n);
  LowerBoundHerd plain(n);
  herd.warmUp();
  plain.warmUp();
  // About 2 ms of the engine's frames a turn at 40 ns an animal, and at least 2 frames timed.
  const int framesPerTurn = std::max(2, 50000 / n);
  double frameSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    herd.keepPlaying();
    herd.engine().frame();
    const auto frameStart = Clock::now();
    for (int f = 0; f < framesPerTurn; ++f) {
      herd.keepPlaying();
      herd.engine().frame();
    }
    const auto frameEnd = Clock::now();
    benchmark::DoNotOptimize(plain.frame(1.0f / 60));
    const auto plainStart = Clock::now();
    for (int f = 0; f < framesPerTurn; ++f) benchmark::DoNotOptimize(plain.frame(1.0f / 60));
    const auto plainEnd = Clock::now();
    benchmark::ClobberMemory();
    const double frame = std::chrono::duration<double>(frameEnd - frameStart).count();
    frameSeconds += frame;
    plainSeconds += std::chrono::duration<double>(plainEnd - plainStart).count();
    state.SetIterationTime(frame);
  }
  const double animalFrames = static_cast<double>(state.iterations()) * framesPerTurn * n;
  state.counters["per_animal"] = frameSeconds / animalFrames * 1e9;
  state.counters["lower_bound_per_animal"] = plainSeconds / animalFrames * 1e9;
  state.counters["ratio"] = plainSeconds > 0 ? frameSeconds / plainSeconds : 0;
}

BENCHMARK(BM_WildlifeLowerBound)->RangeMultiplier(10)->Range(10, 100000);
BENCHMARK(BM_WildlifeFrameOverLowerBound)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

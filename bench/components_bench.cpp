// Per-frame paths of the engine components: animator parameters, set by every animal every
// frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/components/animator.h"

namespace {

const std::vector<std::string> kFlags = {"Moving", "Dead",  "Fighting", "Attack", "Rest",
                                         "Walk",   "Sniff", "Death",    "Idle"};

// Setting names the animator already holds: a linear scan, no allocation.
void BM_AnimatorSetKnownFlags(benchmark::State& state) {
  vel::Animator animator;
  for (const auto& f : kFlags) animator.setBool(f, false);
  bool on = false;
  for (auto _ : state) {
    on = !on;
    for (const auto& f : kFlags) animator.setBool(f, on);
    animator.setFloat("Vertical", on ? 1.0f : 0.0f);
    benchmark::DoNotOptimize(animator.getBool("Idle"));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(kFlags.size() + 2));
}
BENCHMARK(BM_AnimatorSetKnownFlags);

// The same flags through AnimatorFlag slots, as the wild animals set them every frame; half
// of the sets give a flag the value it already holds.
void BM_AnimatorSetFlagsBySlot(benchmark::State& state) {
  vel::Animator animator;
  std::vector<vel::AnimatorFlag> flags;
  for (const auto& f : kFlags) flags.emplace_back(f);
  for (auto& f : flags) f.set(&animator, false);
  bool on = false;
  for (auto _ : state) {
    on = !on;
    for (auto& f : flags) f.set(&animator, on);
    for (auto& f : flags) f.set(&animator, on);
    benchmark::DoNotOptimize(&animator);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(2 * kFlags.size()));
}
BENCHMARK(BM_AnimatorSetFlagsBySlot);

}  // namespace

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

}  // namespace

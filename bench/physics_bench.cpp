// The physics phase over a spread layout: colliders at a constant density, a fifth of them
// triggers, so the contact count grows with N like the colliders do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "platform/components/box_collider.h"
#include "platform/components/sphere_collider.h"
#include "platform/object.h"

namespace {

void BM_PhysicsStep(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  vel::Engine engine(vel::EngineConfig{});
  auto scene = engine.newScene("Bench");
  std::mt19937 rng(42);
  // About one collider per 16 square units of ground, the density of a busy level.
  const float side = std::sqrt(16.0f * static_cast<float>(n));
  std::uniform_real_distribution<float> across(0, side), height(0, 3), size(0.5f, 2.5f), unit(0, 1);
  for (int i = 0; i < n; ++i) {
    vel::GameObject& o = scene->create("C" + std::to_string(i), nullptr);
    o.setLocalPosition({across(rng), height(rng), across(rng)});
    vel::Collider* c = nullptr;
    if (i % 4 == 0) {
      auto& s = o.add<vel::SphereCollider>();
      s.radius = size(rng) * 0.5f;
      c = &s;
    } else {
      auto& b = o.add<vel::BoxCollider>();
      b.size = {size(rng), size(rng), size(rng)};
      c = &b;
    }
    c->isTrigger = unit(rng) < 0.2f;
  }
  engine.startScene(std::move(scene));
  vel::PhysicsWorld& physics = engine.physics();
  vel::Scene& running = *engine.scene();
  physics.step(running, 1.0f / 60);  // first contacts and the buffers' sizes
  for (auto _ : state) {
    physics.step(running, 1.0f / 60);
    benchmark::DoNotOptimize(physics.contactCount());
  }
  state.counters["contacts"] = static_cast<double>(physics.contactCount());
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_PhysicsStep)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

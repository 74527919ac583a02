// The physics phase over a spread layout: colliders at a constant density, standing still or
// with a tenth of them walking.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "platform/components/box_collider.h"
#include "platform/components/sphere_collider.h"
#include "platform/object.h"

namespace {

// About one collider per 16 square units of ground, the density of a busy level; a fifth of
// them triggers, so the contact count grows with N like the colliders do.
std::vector<vel::GameObject*> spreadColliders(vel::Scene& scene, int n, std::mt19937& rng) {
  const float side = std::sqrt(16.0f * static_cast<float>(n));
  std::uniform_real_distribution<float> across(0, side), height(0, 3), size(0.5f, 2.5f), unit(0, 1);
  std::vector<vel::GameObject*> objects;
  for (int i = 0; i < n; ++i) {
    vel::GameObject& o = scene.create("C" + std::to_string(i), nullptr);
    o.setLocalPosition({across(rng), height(rng), across(rng)});
    vel::Collider* c = nullptr;
    if (i % 4 == 0) {
      auto& s = o.add<vel::SphereCollider>();
      s.setRadius(size(rng) * 0.5f);
      c = &s;
    } else {
      auto& b = o.add<vel::BoxCollider>();
      b.setSize({size(rng), size(rng), size(rng)});
      c = &b;
    }
    c->setTrigger(unit(rng) < 0.2f);
    objects.push_back(&o);
  }
  return objects;
}

// Every N colliders, `movingEvery`-th of them walking (one step of 0.1 units per frame, back
// and forth, as an animal would); 0: all stand still.
void physicsStep(benchmark::State& state, int movingEvery) {
  const auto n = static_cast<int>(state.range(0));
  vel::Engine engine(vel::EngineConfig{});
  auto scene = engine.newScene("Bench");
  std::mt19937 rng(42);
  const std::vector<vel::GameObject*> objects = spreadColliders(*scene, n, rng);
  std::vector<vel::GameObject*> walkers;
  for (std::size_t i = 0; movingEvery > 0 && i < objects.size(); i += movingEvery)
    walkers.push_back(objects[i]);
  engine.startScene(std::move(scene));
  vel::PhysicsWorld& physics = engine.physics();
  vel::Scene& running = *engine.scene();
  physics.step(running, 1.0f / 60);  // first contacts and the buffers' sizes
  int frame = 0;
  for (auto _ : state) {
    const float dx = (frame++ / 30) % 2 == 0 ? 0.1f : -0.1f;
    for (vel::GameObject* o : walkers)
      o->setLocalPosition(o->localPosition() + vel::Vec3{dx, 0, 0});
    physics.step(running, 1.0f / 60);
    benchmark::DoNotOptimize(physics.contactCount());
  }
  state.counters["contacts"] = static_cast<double>(physics.contactCount());
  state.counters["moving"] = static_cast<double>(walkers.size());
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}

// Nothing moves: no collider notes a change, so the step looks at none of them.
void BM_PhysicsStep(benchmark::State& state) {
  physicsStep(state, 0);
}
BENCHMARK(BM_PhysicsStep)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// A tenth of the colliders walk: only they leave and enter cells and are tested again.
void BM_PhysicsStepMoving(benchmark::State& state) {
  physicsStep(state, 10);
}
BENCHMARK(BM_PhysicsStepMoving)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

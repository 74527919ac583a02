// Copying and removing a small subtree in scenes of growing size: the cost follows the subtree
// and what refers to it, not the scene.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "platform/scene.h"

namespace {

class Holder : public vel::Component {
  VEL_COMPONENT(Holder)
 public:
  vel::GameObject* anchor = nullptr;
  vel::GameObject* inside = nullptr;
  std::vector<vel::GameObject*> list;
};
const vel::ClassBinding& Holder::bindings() {
  static const vel::ClassBinding t = vel::BindingBuilder<Holder>("Holder")
                                         .field("anchor", &Holder::anchor)
                                         .field("inside", &Holder::inside)
                                         .field("list", &Holder::list)
                                         .build();
  return t;
}

// The rest of the scene: N objects that also refer to the anchor.
class Filler : public vel::Component {
  VEL_COMPONENT(Filler)
 public:
  vel::GameObject* anchor = nullptr;
  std::vector<vel::GameObject*> list;
};
const vel::ClassBinding& Filler::bindings() {
  static const vel::ClassBinding t = vel::BindingBuilder<Filler>("Filler")
                                         .field("anchor", &Filler::anchor)
                                         .field("list", &Filler::list)
                                         .build();
  return t;
}

// Each iteration copies a three-object prefab (which refers inside itself and to the anchor),
// destroys the copy and runs the frame that removes it.
void BM_CopyAndRemoveInScene(benchmark::State& state) {
  vel::Engine engine(vel::EngineConfig{});
  auto scene = engine.newScene("Bench");
  vel::GameObject& anchor = scene->create("Anchor", nullptr);
  for (int i = 0; i < state.range(0); ++i) {
    auto& f = scene->create("F", nullptr).add<Filler>();
    f.anchor = &anchor;
    f.list = {&anchor, nullptr};
  }
  vel::GameObject& prefab = scene->create("Prefab", nullptr);
  vel::GameObject& a = scene->create("A", &prefab);
  scene->create("B", &a);
  auto& p = prefab.add<Holder>();
  p.anchor = &anchor;
  p.inside = &a;
  p.list = {&a, &anchor};
  engine.startScene(std::move(scene));
  for (auto _ : state) {
    vel::GameObject& copy = vel::scene::copy(prefab, {1, 0, 1}, vel::Quat::identity());
    vel::scene::destroy(copy);
    engine.frame();
  }
  state.counters["scene_objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CopyAndRemoveInScene)->Arg(100)->Arg(10000)->Arg(100000);

}  // namespace

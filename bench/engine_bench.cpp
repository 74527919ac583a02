// The engine's per-frame costs: a diagnostic line, raising a static event, a frame of hooks.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "platform/event.h"
#include "platform/format.h"
#include "platform/log.h"

namespace {

// One "Distance :<d>" line, as each wild animal writes every frame: kept for later reading,
// and formatted at once (as when a listener or the console wants it).
void BM_LogLine(benchmark::State& state) {
  vel::Engine engine(vel::EngineConfig{});
  float d = 12.345f;
  for (auto _ : state) {
    vel::logValue("Distance :", d, vel::LogLevel::Debug);
    d += 0.001f;
  }
}
BENCHMARK(BM_LogLine);

void BM_LogLineFormatted(benchmark::State& state) {
  vel::Engine engine(vel::EngineConfig{});
  float d = 12.345f;
  for (auto _ : state) {
    vel::FixedText<64> line;
    line << "Distance :" << d;
    vel::log(line.view(), vel::LogLevel::Debug);
    d += 0.001f;
  }
}
BENCHMARK(BM_LogLineFormatted);

struct Target {
  int hits = 0;
  void hit() { ++hits; }
};

void BM_StaticEventRaise(benchmark::State& state) {
  vel::StaticEvent event;
  std::vector<Target> targets(static_cast<std::size_t>(state.range(0)));
  for (auto& t : targets) event.subscribe(vel::Delegate::bind<&Target::hit>(&t));
  for (auto _ : state) event.raise();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StaticEventRaise)->Arg(10)->Arg(1000)->Arg(100000);

class Ticker : public vel::Component {
  VEL_COMPONENT(Ticker)
 public:
  int ticks = 0;
  void onUpdate() override { ++ticks; }
};
const vel::ClassBinding& Ticker::bindings() {
  static const vel::ClassBinding t = vel::BindingBuilder<Ticker>("Ticker").build();
  return t;
}

// A frame with N live components that each have an every-frame hook.
void BM_FrameWithUpdatingComponents(benchmark::State& state) {
  vel::Engine engine(vel::EngineConfig{});
  auto scene = engine.newScene("Bench");
  for (int i = 0; i < state.range(0); ++i) scene->create("T", nullptr).add<Ticker>();
  engine.startScene(std::move(scene));
  for (auto _ : state) engine.frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(100)->Arg(10000);

}  // namespace

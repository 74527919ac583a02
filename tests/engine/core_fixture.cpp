/*
 * Sets up an engine and a code-built scene, and keeps the journal in which probes record their
 * hooks. Tests add probes first; start() then gives the scene away, so probe() must not be called
 * after it. The journal is one list shared by the whole process, which is why the fixture empties
 * it.
 */
#include "tests/engine/core_fixture.h"

#include "engine/registry.h"

namespace vel::test {

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

const ClassBinding& Probe::bindings() {
  static const ClassBinding table = BindingBuilder<Probe>("Probe")
                                        .field("label", &Probe::label)
                                        .field("pings", &Probe::pings)
                                        .op("ping", &Probe::ping)
                                        .op("pingWith", &Probe::pingWith)
                                        .sequence("steps", &Probe::steps)
                                        .build();
  return table;
}

Sequence Probe::steps() {
  note("steps.0");
  co_await waitSeconds(1);
  note("steps.1");
  co_await waitSeconds(2);
  note("steps.2");
}

EngineFixture::EngineFixture() {
  journal().clear();
  engine = std::make_unique<Engine>(EngineConfig{});
  engine->registry().add<Probe>();
  building = engine->newScene("Test");
}

EngineFixture::~EngineFixture() {
  // Runs before the members are destroyed, so lines written while the engine is torn down stay
  // until the next fixture's constructor clears them.
  journal().clear();
}

Probe& EngineFixture::probe(const std::string& label, GameObject* parent, bool active) {
  GameObject& o = building->create(label, parent);
  o.setActive(active);
  auto& p = o.add<Probe>();
  p.label = label;
  return p;
}

void EngineFixture::start() {
  engine->startScene(std::move(building));
}

}  // namespace vel::test

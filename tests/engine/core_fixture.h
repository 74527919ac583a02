// A small fixture for engine tests: an engine with a code-built scene and a probe component
// that records its hooks and delayed calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/object.h"
#include "platform/sequence.h"

namespace vel::test {

// Everything the probes saw, in order ("A.activate", "B.start", "A.ping", ...).
std::vector<std::string>& journal();

class Probe : public Component {
  VEL_COMPONENT(Probe)
 public:
  std::string label;
  std::int32_t pings = 0;
  bool recordUpdates = false;

  void onActivate() override { note("activate"); }
  void onStart() override { note("start"); }
  void onUpdate() override {
    if (recordUpdates) note("update");
  }
  void onLateUpdate() override {
    if (recordUpdates) note("late");
  }
  void onDeactivate() override { note("deactivate"); }
  void ping() {
    ++pings;
    note("ping");
  }
  void pingWith(std::int32_t n) { note("ping " + std::to_string(n)); }
  Sequence steps();  // "steps.0", wait 1 s, "steps.1", wait 2 s, "steps.2"
  void note(const std::string& what) { journal().push_back(label + "." + what); }
};

struct EngineFixture {
  EngineFixture();
  ~EngineFixture();
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Scene> building;
  // Creates an object with a probe labelled `label` in the scene being built.
  Probe& probe(const std::string& label, GameObject* parent = nullptr, bool active = true);
  void start();  // starts the built scene
};

}  // namespace vel::test

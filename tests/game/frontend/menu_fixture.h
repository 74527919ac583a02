// A small scene built in code for the front-end components: objects are made with `object`,
// the scene is started with `start`, frames run by game seconds.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/register_game_components.h"
#include "platform/object.h"

namespace frontend_test {

inline constexpr double kStep = 1.0 / 60.0;  // the engine's headless frame step

class MenuFixture : public ::testing::Test {
 protected:
  explicit MenuFixture(const std::string& sceneName = "MainMenu") {
    vel::registerEngineComponents(engine.registry());
    vel::registerGameComponents(engine.registry());
    scene = engine.newScene(sceneName);
  }

  vel::GameObject& object(const std::string& name, vel::GameObject* parent = nullptr,
                          bool active = true) {
    vel::GameObject& o = scene->create(name, parent);
    o.setActive(active);
    return o;
  }
  void start() {
    engine.logRecord().clear();
    engine.startScene(std::move(scene));
  }
  void runSeconds(double seconds) {
    engine.runFrames(static_cast<std::uint64_t>(std::llround(seconds / kStep)));
  }
  std::size_t logged(const std::string& part) {
    std::size_t n = 0;
    for (const std::string& l : engine.logRecord().lines())
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }

  vel::Engine engine{vel::EngineConfig{}};
  std::unique_ptr<vel::Scene> scene;
};

}  // namespace frontend_test

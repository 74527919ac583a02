// The fixtures of the game's tests. `GameTest` clears the game's static events (they belong to
// classes and outlive every engine and scene) before and after each test, so no test sees
// another's handlers; `SceneFixture` adds an engine with every component registered and a scene
// built in code: objects are made with `object`, the scene is started with `start`, frames run
// by game seconds.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/object.h"

namespace vel::test {

inline constexpr double kStep = 1.0 / 60.0;  // the engine's headless frame step

// Empties every static event of the game.
void clearGameEvents();

class GameTest : public ::testing::Test {
 protected:
  GameTest() { clearGameEvents(); }
  ~GameTest() override { clearGameEvents(); }
};

class SceneFixture : public GameTest {
 protected:
  explicit SceneFixture(const std::string& sceneName);

  GameObject& object(const std::string& name, GameObject* parent = nullptr, bool active = true);
  // Starts the built scene with an empty log record.
  void start();
  void runSeconds(double seconds);
  // How many log lines contain `part`.
  std::size_t logged(const std::string& part);
  // Whether each object is active itself, in order.
  static std::vector<bool> shown(const std::vector<GameObject*>& objects);

  Engine engine{EngineConfig{}};
  std::unique_ptr<Scene> scene;
};

}  // namespace vel::test

// A minimal gameplay scene built in code around one level controller: 15 level roots with the
// child layout the level scripting expects, start poses, the heads-up texts and bars, the
// dialogs, the cameras, the allied tigers, level 9's young tigers and ibex and the first-run
// cut-scene. Tests store profile keys, optionally adjust the built scene, start it and run
// frames.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/play/gameplay_handler_script.h"
#include "platform/components/animal_controller.h"
#include "platform/components/audio_source.h"
#include "platform/components/camera.h"
#include "platform/components/image.h"
#include "platform/components/minimap_marker.h"
#include "platform/components/orbit_camera.h"
#include "platform/components/text.h"
#include "platform/object.h"
#include "tests/support/game_fixture.h"

namespace level_test {

inline constexpr int kTargetsPerLevel = 5;

class LevelFixture : public vel::test::GameTest {
 protected:
  LevelFixture();

  // Builds the scene for the stored profile (not started yet); tests may adjust it.
  void build();
  // Stores "Tutorial" 1 and "CurrentLevel" `level`, builds when not built, and starts.
  void startLevel(int level);
  // Starts the built scene (building it first when needed) with the profile as it is.
  void start();
  void runSeconds(double seconds);

  vel::ProfileStore& store() { return engine.profileStore(); }
  // Root of level n (1..15).
  vel::GameObject* level(int n) const { return levelRoots.at(static_cast<std::size_t>(n - 1)); }
  // Names recorded by the analytics services, in order.
  std::vector<std::string> analyticsNames() const;
  // Whether any log line contains `part`.
  bool logged(const std::string& part) const;
  std::size_t loggedCount(const std::string& part) const;
  static bool markerOn(vel::GameObject* o);

  std::filesystem::path scenesDir;
  vel::Engine engine;
  std::unique_ptr<vel::Scene> building;
  GameplayHandlerScript* gh = nullptr;
  vel::GameObject* player = nullptr;
  vel::AnimalController* playerController = nullptr;
  std::vector<vel::GameObject*> levelRoots;
  vel::OrbitCamera* orbit = nullptr;
  vel::Camera* mainCamera = nullptr;

 private:
  vel::GameObject& object(const std::string& name, vel::GameObject* parent = nullptr,
                          bool active = true);
  template <class T>
  T* widget(const std::string& name);
  vel::GameObject* ally(const std::string& name);
};

}  // namespace level_test

/*
 * Builds a scene in code, runs it on an engine and reads back the log and object states. Objects
 * are added while the fixture still holds the scene; start then hands it to the engine, after
 * which frames can be run.
 */
#include "tests/support/game_fixture.h"

#include <cmath>
#include <cstdint>

#include "engine/registry.h"
#include "game/levels/water_handler_script.h"
#include "game/play/gameplay_handler_script.h"
#include "game/register_game_components.h"

namespace vel::test {

void clearGameEvents() {
  GameplayHandlerScript::Move.clear();
  WaterHandlerScript::Water.clear();
}

SceneFixture::SceneFixture(const std::string& sceneName) {
  registerEngineComponents(engine.registry());
  registerGameComponents(engine.registry());
  scene = engine.newScene(sceneName);
}

GameObject& SceneFixture::object(const std::string& name, GameObject* parent, bool active) {
  GameObject& o = scene->create(name, parent);
  o.setActive(active);
  return o;
}

// The log is cleared first, so lines written during startup are kept. The scene is moved out, so
// object must not be called afterwards.
void SceneFixture::start() {
  engine.logRecord().clear();
  engine.startScene(std::move(scene));
}

// Rounds because the division may land just under a whole number; 0.5 seconds gives 30 frames.
void SceneFixture::runSeconds(double seconds) {
  engine.runFrames(static_cast<std::uint64_t>(std::llround(seconds / kStep)));
}

// A line counts once however often it contains the text.
std::size_t SceneFixture::logged(const std::string& part) {
  std::size_t n = 0;
  for (const std::string& l : engine.logRecord().lines())
    if (l.find(part) != std::string::npos) ++n;
  return n;
}

std::vector<bool> SceneFixture::shown(const std::vector<GameObject*>& objects) {
  std::vector<bool> out;
  for (const GameObject* o : objects) out.push_back(o->activeSelf());
  return out;
}

}  // namespace vel::test

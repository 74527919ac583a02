// State dumps for debugging scenarios: objects, active flags, components and their bound fields.
#pragma once

#include <string>

namespace vel {
class Engine;
class GameObject;
class Scene;
}  // namespace vel

namespace vel::app {

// The subtree of `object` as indented JSON.
std::string dumpObject(Engine& engine, GameObject& object);
// Every root of the scene as indented JSON, with the scene's name.
std::string dumpScene(Engine& engine, const Scene& scene);

}  // namespace vel::app

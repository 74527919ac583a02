// Registers every component class of the game with the engine's registry, so scene files and
// the scenario runner can create them by type name. Implemented on the application side.
#pragma once

namespace vel {

class ComponentRegistry;

void registerGameComponents(ComponentRegistry& registry);

}  // namespace vel

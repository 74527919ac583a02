#include "engine/registry.h"
#include "game/play/gameplay_handler_script.h"
#include "game/register_game_components.h"
#include "game/wildlife/enemy_script.h"

namespace vel {

void registerGameComponents(ComponentRegistry& registry) {
  registry.add(GameplayHandlerScript::bindings());
  registry.add(EnemyScript::bindings());
}

}  // namespace vel

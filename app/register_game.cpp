#include "engine/registry.h"
#include "game/frontend/animation_end.h"
#include "game/frontend/level_selection_script.h"
#include "game/frontend/loading_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/frontend/text_typer.h"
#include "game/levels/player_handler_script.h"
#include "game/play/gameplay_handler_script.h"
#include "game/register_game_components.h"
#include "game/wildlife/ai_w_alk.h"
#include "game/wildlife/aiwa.h"
#include "game/wildlife/botanima.h"
#include "game/wildlife/cheetha_script.h"
#include "game/wildlife/enemy_script.h"
#include "game/wildlife/follow_script.h"
#include "game/wildlife/tiger_n_cp.h"

namespace vel {

void registerGameComponents(ComponentRegistry& registry) {
  registry.add(GameplayHandlerScript::bindings());
  registry.add(EnemyScript::bindings());
  registry.add(PlayerHandlerScript::bindings());
  registry.add(TigerNCp::bindings());
  registry.add(AIWA::bindings());
  registry.add(AiWAlk::bindings());
  registry.add(botanima::bindings());
  registry.add(FollowScript::bindings());
  registry.add(CheethaScript::bindings());
  registry.add(LoadingScript::bindings());
  registry.add(TextTyper::bindings());
  registry.add(MainMenuScript::bindings());
  registry.add(LevelSelectionScript::bindings());
  registry.add(AnimationEnd::bindings());
}

}  // namespace vel

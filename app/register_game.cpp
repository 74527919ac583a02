/*
 * Connects the game's component classes to the engine's registry. One function declares the
 * profile keys and then adds the bindings of each class in turn: gameplay and wildlife, then the
 * camera and scene helpers, then the front end. Each class supplies its bindings through a static
 * function, so no instance is needed and the details stay with the class.
 */
#include "engine/registry.h"
#include "game/frontend/animation_end.h"
#include "game/frontend/car_selection_script.h"
#include "game/frontend/enter_name_and_flag_script.h"
#include "game/frontend/level_selection_script.h"
#include "game/frontend/loading_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/frontend/skill_selection.h"
#include "game/frontend/text_typer.h"
#include "game/frontend/tutorial_script.h"
#include "game/levels/again_active_script.h"
#include "game/levels/camera_move.h"
#include "game/levels/checkpoints.h"
#include "game/levels/common_on_screen_control.h"
#include "game/levels/destroy_script.h"
#include "game/levels/disabled_particals.h"
#include "game/levels/enabled_skill_again_script.h"
#include "game/levels/end_script.h"
#include "game/levels/jhdja.h"
#include "game/levels/player_handler_script.h"
#include "game/levels/texture_change_script.h"
#include "game/levels/textureoffset.h"
#include "game/levels/water_handler_script.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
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
  // Runs ahead of the registrations, so the profile keys are declared before the first binding is
  // built.
  keys::declareAll();
  // The argument is what bindings() returns for the class, not a component object; a new component
  // class needs its header included above and a line of its own here.
  registry.add(GameplayHandlerScript::bindings());
  registry.add(EnemyScript::bindings());
  registry.add(PlayerHandlerScript::bindings());
  registry.add(TigerNCp::bindings());
  registry.add(AIWA::bindings());
  registry.add(AiWAlk::bindings());
  registry.add(botanima::bindings());
  registry.add(FollowScript::bindings());
  registry.add(CheethaScript::bindings());
  // Camera and scene utilities.
  registry.add(CameraMove::bindings());
  registry.add(EndScript::bindings());
  registry.add(EnabledSkillAgainScript::bindings());
  registry.add(AgainActiveScript::bindings());
  registry.add(DisabledParticals::bindings());
  registry.add(DestroyScript::bindings());
  registry.add(TextureChangeScript::bindings());
  // The lower-case class names here are the spellings the code declares, so a rename has to change
  // the class and this call together.
  registry.add(textureoffset::bindings());
  registry.add(jhdja::bindings());
  registry.add(WaterHandlerScript::bindings());
  registry.add(Checkpoints::bindings());
  registry.add(CommonOnScreenControl::bindings());
  // Front end.
  registry.add(LoadingScript::bindings());
  registry.add(TextTyper::bindings());
  registry.add(MainMenuScript::bindings());
  registry.add(LevelSelectionScript::bindings());
  registry.add(AnimationEnd::bindings());
  registry.add(CarSelectionScript::bindings());
  registry.add(SkillSelection::bindings());
  registry.add(EnterNameAndFlagScript::bindings());
  registry.add(TutorialScript::bindings());
}

}  // namespace vel

/*
 * Exposes AnimEnd to bindings and forwards it to the MainMenuScript found in the scene; when there
 * is none, a warning with the object's path is logged and nothing else happens.
 */
#include "game/frontend/animation_end.h"

#include "game/frontend/main_menu_script.h"
#include "platform/log.h"
#include "platform/scene.h"

const vel::ClassBinding& AnimationEnd::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<AnimationEnd>("AnimationEnd")
                                             .op("AnimEnd", &AnimationEnd::AnimEnd)
                                             .build();
  return table;
}

void AnimationEnd::AnimEnd() {
  if (auto* menu = vel::scene::find<MainMenuScript>())
    menu->MainStart();
  else
    vel::logWarning("AnimationEnd on " + object().path() + ": the scene has no MainMenuScript");
}

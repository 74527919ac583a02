/*
 * Turns a trigger contact into a won or lost race by the tag of the arriving object. Both outcomes
 * act through `Game`, bound from the scene; while it is unset, a contact only writes a warning.
 */
#include "game/levels/end_script.h"

#include "game/play/gameplay_handler_script.h"
#include "platform/components/animal_controller.h"
#include "platform/components/collider.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

const vel::ClassBinding& EndScript::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<EndScript>("EndScript").field("Game", &EndScript::Game).build();
  return table;
}

void EndScript::onTriggerEnter(vel::Collider& other) {
  if (Game == nullptr) {
    vel::logWarning("EndScript on " + object().path() + ": Game is not set");
    return;
  }
  const vel::GameObject& arrival = other.object();
  if (arrival.hasTag("Tiger2")) {
    vel::show(Game->FailSplash);
    Game->noteFailReason(GameplayHandlerScript::FailReason::RaceLost);
    // The delayed call is queued on the level controller, not here, so it does not hang on this
    // object, which is hidden next.
    Game->invokeAfter("GameFail", 3);
    object().setActive(false);
  }
  if (arrival.hasTag("Animal")) {
    if (Game->Player != nullptr) {
      if (auto* controller = Game->Player->get<vel::AnimalController>())
        controller->setEnabled(false);
    }
    Game->Final();
    vel::hide(Game->GameplayButtons);
    object().setActive(false);
  }
}

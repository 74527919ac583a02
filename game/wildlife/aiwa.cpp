#include "game/wildlife/aiwa.h"

#include "game/play/level_events.h"
#include "game/wildlife/forward_step.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

const vel::ClassBinding& AIWA::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<AIWA>("AIWA").field("TUT", &AIWA::TUT).build();
  return table;
}

void AIWA::onStart() {
  TUT = vel::scene::find<LevelEvents>();
  // Without a controller the animal never walks; said once here rather than every frame.
  if (TUT == nullptr) vel::logWarning("AIWA on " + object().path() + ": no level controller");
}

void AIWA::onUpdate() {
  if (TUT != nullptr && TUT->tutorialWalks()) wildlife::stepForward(object());
}

/*
 * Each helper accepts a null object or source and does nothing with it, so a failed child look-up
 * can be passed straight on to the enabling calls.
 */
#include "game/play/gameplay_handler_helpers.h"

#include "platform/components/animal_controller.h"
#include "platform/components/audio_source.h"
#include "platform/components/minimap_marker.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace gameplay {

vel::GameObject* childOfLevel(vel::GameObject* level, std::initializer_list<int> path) {
  if (level == nullptr) return nullptr;
  // Walked by hand first; childAt walks again only to write its warning about the missing
  // step.
  vel::GameObject* o = level;
  for (int i : path) {
    // A negative index counts as a missing step; cast to size_t, -1 would become a huge index.
    o = i >= 0 ? o->child(static_cast<std::size_t>(i)) : nullptr;
    if (o == nullptr) return vel::childAt(level, path);
  }
  // An empty path yields the level object itself.
  return o;
}

void enableMarker(vel::GameObject* o) {
  if (o == nullptr) return;
  if (auto* m = o->get<vel::MinimapMarker>()) {
    m->setEnabled(true);
  } else {
    vel::logWarning("no minimap marker on " + o->path());
  }
}

void enableController(vel::GameObject* o, bool on) {
  if (o == nullptr) return;
  if (auto* c = o->get<vel::AnimalController>()) {
    c->setEnabled(on);
  } else {
    vel::logWarning("no animal controller on " + o->path());
  }
}

// A null source is skipped without a warning, unlike a missing component above.
void play(vel::AudioSource* s) {
  if (s) s->play();
}

}  // namespace gameplay

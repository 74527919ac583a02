// The straight walk shared by the companion and ambient animals: one frame's step along the
// object's own forward axis at 1 world unit per second of scaled time, so a paused game
// (time scale 0) holds them where they stand.
#pragma once

#include "platform/object.h"
#include "platform/time.h"

namespace wildlife {

inline void stepForward(vel::GameObject& o) {
  const float dt = vel::time::deltaTime();
  if (dt > 0) o.setPosition(o.position() + o.forward() * dt);
}

}  // namespace wildlife

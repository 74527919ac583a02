// The countdown sounds of a race: three, two, one, go. Each operation plays one source; the
// scene's animation events call them in turn.
#pragma once

#include "platform/component.h"

namespace vel {
class AudioSource;
}

class jhdja : public vel::Component {
  VEL_COMPONENT(jhdja)

 public:
  vel::AudioSource* three = nullptr;  // scene data
  vel::AudioSource* two = nullptr;
  vel::AudioSource* one = nullptr;
  vel::AudioSource* start = nullptr;

  void Three();
  void Two();
  void One();
  void sStart();
};

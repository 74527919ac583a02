// The animal of the first-run tutorial cut-scene that walks straight ahead while the level's
// tutorial walk is on (the cut-scene starts it when its tiger starts to walk).
#pragma once

#include "platform/component.h"

class LevelEvents;

class AIWA : public vel::Component {
  VEL_COMPONENT(AIWA)

 public:
  LevelEvents* TUT = nullptr;  // the level, looked up on start

  void onStart() override;
  void onUpdate() override;
};

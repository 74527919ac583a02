// The finish line of a race. The first arrival decides it: the rival (tagged "Tiger2") shows
// the level controller's `FailSplash` and fails the level 3 s later; the player's animal
// (tagged "Animal") stops, and the level's completion begins at once (`Final`). Either way the
// finish line hides itself, so a later arrival changes nothing.
#pragma once

#include "platform/component.h"

class GameplayHandlerScript;

class EndScript : public vel::Component {
  VEL_COMPONENT(EndScript)

 public:
  GameplayHandlerScript* Game = nullptr;  // scene data: the level controller

  void onTriggerEnter(vel::Collider& other) override;
};

// The animal of the first-run tutorial cut-scene that walks straight ahead while the level
// controller's `tuto` flag is set (the cut-scene sets it when its tiger starts to walk).
#pragma once

#include "platform/component.h"

class GameplayHandlerScript;

class AIWA : public vel::Component {
  VEL_COMPONENT(AIWA)

 public:
  GameplayHandlerScript* TUT = nullptr;  // the level controller, looked up on start

  void onStart() override;
  void onUpdate() override;
};

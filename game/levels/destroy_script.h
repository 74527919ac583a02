// Destroys its own object 1 s after it starts (the copies of a notice template, say).
#pragma once

#include "platform/component.h"

class DestroyScript : public vel::Component {
  VEL_COMPONENT(DestroyScript)

 public:
  void DestroyObject();  // the delayed call "DestroyObject"

  void onStart() override;
};

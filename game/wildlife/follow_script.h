// An object that glides after `Target` at 1 world unit per second of scaled time, halts once
// it is within 3 units and sets off again when the target is 3 or more units away.
#pragma once

#include "platform/component.h"

class FollowScript : public vel::Component {
  VEL_COMPONENT(FollowScript)

 public:
  vel::GameObject* Target = nullptr;  // scene data: what the object glides toward
  bool isDis = false;                 // the object is to move; true on start

  void onStart() override;
  void onUpdate() override;

 private:
  bool warnedNoTarget_ = false;
};

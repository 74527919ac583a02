// A marker component without behaviour: scene objects may carry it.
#pragma once

#include "platform/component.h"

class CheethaScript : public vel::Component {
  VEL_COMPONENT(CheethaScript)
};

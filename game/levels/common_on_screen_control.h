// Marks an on-screen control of the play interface; it has no behaviour of its own.
#pragma once

#include "platform/component.h"

class CommonOnScreenControl : public vel::Component {
  VEL_COMPONENT(CommonOnScreenControl)
};

// The designer fields every UI widget shares ("anchor", "offset", "size"). Each widget class
// starts its own binding table from this one with BindingBuilder::inherit.
#pragma once

#include "platform/binding.h"

namespace vel {

const ClassBinding& widgetBindings();

}  // namespace vel

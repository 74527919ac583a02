#pragma once

#include <string>

#include "platform/components/widget.h"

namespace vel {

class InputField : public Widget {
  VEL_COMPONENT(InputField)
 public:
  std::string text;
  std::string placeholder;
  std::int32_t characterLimit = 0;  // 0: no limit
  // Sets the text as typed, cut to the character limit.
  void type(const std::string& t);
};

}  // namespace vel

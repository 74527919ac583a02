#pragma once

#include <string>
#include <string_view>

#include "platform/components/widget.h"

namespace vel {

class Text : public Widget {
  VEL_COMPONENT(Text)
 public:
  std::string text;
  float fontSize = 24;
  Vec3 colour{1, 1, 1};
  std::string alignment = "center";  // "left", "center" or "right"; lines wrap in the box
  void setText(std::string_view t) { text.assign(t.data(), t.size()); }
};

}  // namespace vel

// The animation state machine's parameters: boolean flags and floats by name ("Moving",
// "Dead", "Fighting", "Attack", "Rest", "Walk", "Sniff", "Death", "Idle", "Vertical").
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.h"

namespace vel {

class Animator : public Component {
  VEL_COMPONENT(Animator)
 public:
  std::string controller;  // name of the state machine (for the renderer)

  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;  // false when never set
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;  // 0 when never set
  const std::vector<std::pair<std::string, bool>>& flags() const { return flags_; }
  const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }

 private:
  std::vector<std::pair<std::string, bool>> flags_;
  std::vector<std::pair<std::string, float>> floats_;
};

}  // namespace vel

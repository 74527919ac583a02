// The animal controller's stats: numbered values (stat 1 is health).
#pragma once

#include <vector>

#include "platform/component.h"

namespace vel {

class AnimalStats : public Component {
  VEL_COMPONENT(AnimalStats)
 public:
  std::vector<float> values = {0, 100, 100};  // stat number i at entry i
  // Adds `delta` to stat `number`; a number out of range writes a warning.
  void changeStat(int number, float delta);
};

}  // namespace vel

/*
 * Works out an Animator's clip name and playback rate afresh on each call, storing nothing. The
 * rate is derived from the chosen state, so a higher-ranked pose also switches off the locomotion
 * speed.
 */
#include "engine/components/animation_state.h"

#include <algorithm>
#include <array>

#include "platform/components/animator.h"

namespace vel {

namespace {
constexpr std::array<std::string_view, 8> kByPriority = {"Death",  "Dead", "Attack", "Fighting",
                                                         "Moving", "Walk", "Sniff",  "Rest"};

bool listed(std::string_view flag) {
  return std::find(kByPriority.begin(), kByPriority.end(), flag) != kByPriority.end();
}
}  // namespace

std::string_view animationState(const Animator& animator) {
  for (const auto& [name, on] : animator.flags())
    if (on && !listed(name)) return name;
  for (std::string_view flag : kByPriority)
    if (animator.getBool(flag)) return flag;
  return "Idle";
}

float animationRate(const Animator& animator) {
  const std::string_view state = animationState(animator);
  const float vertical = animator.getFloat("Vertical");
  // Walking with "Vertical" at 0.5 plays at half rate; at 0 or -2 the rate is 1.
  return (state == "Moving" || state == "Walk") && vertical > 0 ? vertical : 1.0f;
}

}  // namespace vel

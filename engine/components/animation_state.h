// What an Animator's named parameters drive, as one rule for the renderer. The model named by
// `controller` has one clip per state, named after the state; the state is chosen from the
// boolean flags:
//   1. a true flag outside the list below (a pose that scene data names, such as a cut-scene's)
//      wins, the first one set first;
//   2. otherwise the first true flag of "Death", "Dead", "Attack", "Fighting", "Moving",
//      "Walk", "Sniff", "Rest";
//   3. otherwise "Idle".
// Floats never choose the state: "Vertical" (forward speed, 0 when still) is the playback
// rate of the locomotion states "Moving" and "Walk" when it is above 0.
#pragma once

#include <string_view>

namespace vel {

class Animator;

std::string_view animationState(const Animator& animator);
// The playback rate of the current state's clip (1 outside the locomotion states).
float animationRate(const Animator& animator);

}  // namespace vel

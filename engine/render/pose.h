// Skinned animation: which clip an animator's parameters choose, and the joint matrices of a
// model playing it, cross-fading from the previous clip.
#pragma once

#include <array>
#include <string_view>

#include "engine/render/model.h"

namespace vel {
class Animator;
}

namespace vel::render {

// The clip names every animal model carries.
enum class ClipKind { Idle, Walk, Run, Attack, Sniff, Rest, Die };
std::string_view clipName(ClipKind kind);

// The clip for an animator state (the engine's rule, engine/components/animation_state.h):
// "Death"/"Dead" die, "Attack"/"Fighting" attack, "Moving" run, "Walk" walk, "Sniff" sniff,
// "Rest" rest; in "Idle" (and without an animator) the object's ground speed in units per
// second picks run, walk or idle, since the player's animal moves without setting a flag.
ClipKind clipFor(std::string_view state, float groundSpeed);
ClipKind chooseClip(const Animator* animator, float groundSpeed);
// The states a bite in progress shows its attack clip over (the gaits, standing and fighting).
bool isGaitState(std::string_view state);

// One animated object's playback.
struct Playback {
  int clip = -1;
  float time = 0;
  int previous = -1;
  float previousTime = 0;
  float fade = 1;  // 0..1, the weight of `clip` over `previous`
  Vec3 lastPosition;
  bool seen = false;  // drawn this frame (playbacks of vanished objects are dropped)
  bool placed = false;
  // A body that fades when its object is removed: how long, and what was drawn last.
  float fadeTime = 0;
  float fadeLeft = -1;  // below 0: not fading
  const Model* model = nullptr;
  Mat4 world;
};

constexpr float kCrossFade = 0.2f;  // seconds

// Advances `p` by `dt` towards the clip named `state` when the model has one (an artist's file
// may name its clips after the states), else clip `kind`; missing clips fall back to idle,
// then to the first.
void advance(const Model& model, Playback& p, std::string_view state, ClipKind kind, float dt);

// Writes the joint matrices of the model's pose into `out` (model.joints.size() entries).
void jointMatrices(const Model& model, const Playback& p, std::array<Mat4, kMaxJoints>& out,
                   std::array<NodePose, 128>& scratchPose, std::array<Mat4, 128>& scratchGlobal);

}  // namespace vel::render

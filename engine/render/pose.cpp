/*
 * Turns a state name or a ground speed into a clip, keeps that clip's clock in a Playback, and
 * poses the model from it. Control runs from clipFor or chooseClip, which give a kind, to advance,
 * which moves the playback on, and then to jointMatrices, which samples the clips over the rest
 * pose, blends them and walks the node hierarchy. jointMatrices leaves the playback as it is, so
 * advance has to run first for the time and the fade to be current.
 */
#include "engine/render/pose.h"

#include <algorithm>
#include <cmath>

#include "engine/components/animation_state.h"
#include "platform/components/animator.h"

namespace vel::render {

namespace {

// Samples every channel of `clip` at `time` into `pose`.
void sample(const Clip& clip, float time, std::array<NodePose, 128>& pose, std::size_t nodes) {
  for (const auto& c : clip.channels) {
    if (c.node < 0 || static_cast<std::size_t>(c.node) >= nodes) continue;
    const std::size_t n = c.times.size();
    // Rotation (path 1) has four values a key, translation (0) and scale (any other path) three. A
    // channel with fewer values than its keys need is skipped, so the pointers below stay inside
    // the array.
    const std::size_t w = c.path == 1 ? 4 : 3;
    if (n == 0 || c.values.size() < n * w) continue;
    // k ends on the last key not later than `time`. Keys at 0, 0.5 and 1 with time 0.7 give k = 1,
    // k1 = 2 and t = 0.4. Before the first key the clamp holds t at 0; past the last, k1 equals k
    // and the last key holds.
    std::size_t k = 0;
    while (k + 1 < n && c.times[k + 1] <= time) ++k;
    const std::size_t k1 = std::min(k + 1, n - 1);
    const float span = c.times[k1] - c.times[k];
    const float t = span > 1e-6f ? std::clamp((time - c.times[k]) / span, 0.0f, 1.0f) : 0.0f;
    const float* a = &c.values[k * w];
    const float* b = &c.values[k1 * w];
    NodePose& p = pose[static_cast<std::size_t>(c.node)];
    if (c.path == 1) {
      // The keys store x, y, z, w, while Quat takes w first.
      p.r = nlerp(Quat{a[3], a[0], a[1], a[2]}, Quat{b[3], b[0], b[1], b[2]}, t);
    } else {
      const Vec3 v = lerp({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, t);
      (c.path == 0 ? p.t : p.s) = v;
    }
  }
}

int resolve(const Model& m, ClipKind kind) {
  int i = m.clipIndex(clipName(kind));
  if (i < 0) i = m.clipIndex("idle");
  // The result stays negative only for a model without clips.
  if (i < 0 && !m.clips.empty()) i = 0;
  return i;
}

float wrap(const Clip& c, float t, bool loop) {
  // Also keeps fmod from a zero divisor. With a duration of 2 and t = 5, a looping clip reads at 1
  // and any other holds at 2.
  if (c.duration <= 0) return 0;
  return loop ? std::fmod(t, c.duration) : std::min(t, c.duration);
}

}  // namespace

std::string_view clipName(ClipKind kind) {
  switch (kind) {
    case ClipKind::Idle:
      return "idle";
    case ClipKind::Walk:
      return "walk";
    case ClipKind::Run:
      return "run";
    case ClipKind::Attack:
      return "attack";
    case ClipKind::Sniff:
      return "sniff";
    case ClipKind::Rest:
      return "rest";
    case ClipKind::Die:
      return "die";
  }
  return "idle";
}

ClipKind clipFor(std::string_view state, float groundSpeed) {
  if (state == "Death" || state == "Dead") return ClipKind::Die;
  if (state == "Attack" || state == "Fighting") return ClipKind::Attack;
  if (state == "Moving") return ClipKind::Run;
  if (state == "Walk") return ClipKind::Walk;
  if (state == "Sniff") return ClipKind::Sniff;
  if (state == "Rest") return ClipKind::Rest;
  if (groundSpeed > 5.0f) return ClipKind::Run;
  if (groundSpeed > 0.3f) return ClipKind::Walk;
  return ClipKind::Idle;
}

bool isGaitState(std::string_view state) {
  for (std::string_view s : {"Idle", "Moving", "Walk", "Sniff", "Rest", "Fighting"})
    if (state == s) return true;
  return false;
}

ClipKind chooseClip(const Animator* a, float groundSpeed) {
  return clipFor(a != nullptr ? animationState(*a) : std::string_view("Idle"), groundSpeed);
}

void advance(const Model& model, Playback& p, std::string_view state, ClipKind kind, float dt) {
  int want = state.empty() ? -1 : model.clipIndex(state);
  if (want < 0) want = resolve(model, kind);
  // The old clip keeps its own time and runs on as the source of the fade. A change in mid-fade
  // drops the clip before it, so at most two are blended; with no earlier clip the fade starts
  // finished.
  if (want != p.clip) {
    p.previous = p.clip;
    p.previousTime = p.time;
    p.clip = want;
    p.time = 0;
    p.fade = p.previous >= 0 ? 0.0f : 1.0f;
  }
  p.time += dt;
  p.previousTime += dt;
  p.fade = std::min(1.0f, p.fade + dt / kCrossFade);
}

void jointMatrices(const Model& model, const Playback& p, std::array<Mat4, kMaxJoints>& out,
                   std::array<NodePose, 128>& pose, std::array<Mat4, 128>& global) {
  const std::size_t nodes = std::min<std::size_t>(model.rest.size(), pose.size());
  for (std::size_t i = 0; i < nodes; ++i) pose[i] = model.rest[i];
  if (p.clip >= 0 && static_cast<std::size_t>(p.clip) < model.clips.size()) {
    const Clip& c = model.clips[static_cast<std::size_t>(p.clip)];
    const bool loop = c.name != "die" && c.name != "rest";
    if (p.fade < 1 && p.previous >= 0 &&
        static_cast<std::size_t>(p.previous) < model.clips.size()) {
      // Sample the previous clip, keep it, then blend the current one over it.
      const Clip& old = model.clips[static_cast<std::size_t>(p.previous)];
      sample(old, wrap(old, p.previousTime, old.name != "die" && old.name != "rest"), pose, nodes);
      std::array<NodePose, 128> from;
      for (std::size_t i = 0; i < nodes; ++i) from[i] = pose[i];
      // Back to the rest pose before the second sampling, or nodes that only the old clip moves
      // would keep its pose in the new one.
      for (std::size_t i = 0; i < nodes; ++i) pose[i] = model.rest[i];
      sample(c, wrap(c, p.time, loop), pose, nodes);
      for (std::size_t i = 0; i < nodes; ++i) {
        pose[i].t = lerp(from[i].t, pose[i].t, p.fade);
        pose[i].r = nlerp(from[i].r, pose[i].r, p.fade);
        pose[i].s = lerp(from[i].s, pose[i].s, p.fade);
      }
    } else {
      sample(c, wrap(c, p.time, loop), pose, nodes);
    }
  }
  for (std::size_t i = 0; i < nodes; ++i) {
    const Mat4 local = Mat4::trs(pose[i].t, pose[i].r, pose[i].s);
    const int parent = model.parent[i];
    // global is scratch space filled in index order, so a parent's matrix is current only when its
    // index is below i. A node with any other parent is placed as a root.
    global[i] = parent >= 0 && static_cast<std::size_t>(parent) < i
                    ? global[static_cast<std::size_t>(parent)] * local
                    : local;
  }
  for (std::size_t j = 0; j < model.joints.size() && j < out.size(); ++j) {
    const auto node = static_cast<std::size_t>(model.joints[j]);
    out[j] = (node < nodes ? global[node] : Mat4{}) * model.inverseBind[j];
  }
}

}  // namespace vel::render

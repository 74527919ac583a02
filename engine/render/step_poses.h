// Where objects are drawn between fixed steps. At the start of every step the poses of what is
// drawn are recorded; a frame draws each object `blend` of the way from that pose to its
// current one (the engine's interpolation factor), so motion is smooth at any frame rate.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/render/mat4.h"

namespace vel {
class GameObject;
}

namespace vel::render {

class StepPoses {
 public:
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
  };
  // Farther than this in one step is a jump (a respawn, a new object where an old one was):
  // drawn where it lands.
  static constexpr float kJump = 10;

  // Recording at the start of step `step`: record every drawn object, then finish, which
  // forgets the objects not recorded (gone or hidden).
  void begin(std::uint64_t step);
  void record(const GameObject& o);
  void finish();
  // The pose to draw `o` at; its current pose when it was not recorded at the last step's
  // start, or jumped.
  Pose drawn(const GameObject& o, float blend) const;
  std::size_t size() const { return poses_.size(); }

 private:
  struct Entry {
    Pose pose;
    std::uint64_t step;
  };
  std::unordered_map<const GameObject*, Entry> poses_;
  std::uint64_t step_ = 0;
};

}  // namespace vel::render

// Arrows at the screen's edge that point at the objective's targets out of view. The game tells
// what a target is through scene data: a shown MinimapMarker with `edgeArrow` set. While such a
// marker's point lies outside the window, or behind the camera, an arrow sits on the window's
// edge (inset a little) on the line from the window's centre towards the point, and points
// there; while the point is on screen there is none. Pure arithmetic over the camera's matrix,
// so it is tested without GL; the minimap's painter draws the arrows (engine/ui/ui_painters.h).
#pragma once

#include <optional>
#include <vector>

#include "platform/math.h"

namespace vel {

class GameObject;
class Scene;

struct EdgeArrow {
  enum class Edge : unsigned char { Left, Right, Top, Bottom };
  float x = 0, y = 0;  // the arrow's centre in window pixels (origin top-left, y down)
  float angle = 0;     // the way it points, radians from +x towards +y (down the screen)
  Edge edge = Edge::Left;
  Vec3 colour{1, 1, 1};
};

// The arrow for a point at `world` seen through `viewProj` (column-major clip-from-world) in a
// window of `width` x `height` pixels, its centre `inset` pixels inside the edge; none while
// the point is on screen. A point behind the camera is pointed at on the side it lies (one
// straight behind: the bottom edge).
std::optional<EdgeArrow> edgeArrowFor(const float* viewProj, Vec3 world, float width, float height,
                                      float inset);

// The arrows of every shown marker with `edgeArrow` in `scene`, except `self`'s (the animal the
// player steers); `out` is cleared first and keeps its storage. Arrows on one edge keep at
// least `spacing` pixels apart along it (targets in nearly the same direction), each still
// pointing its own way.
void collectEdgeArrows(const Scene& scene, const float* viewProj, float width, float height,
                       float inset, float spacing, const GameObject* self,
                       std::vector<EdgeArrow>& out);

}  // namespace vel

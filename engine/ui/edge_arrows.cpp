#include "engine/ui/edge_arrows.h"

#include <algorithm>
#include <cmath>

#include "engine/scene.h"
#include "platform/components/minimap_marker.h"

namespace vel {

namespace {

// A point nearer the camera's plane than this (in clip w) counts as behind it.
constexpr float kNearW = 1e-4f;

}  // namespace

std::optional<EdgeArrow> edgeArrowFor(const float* viewProj, Vec3 world, float width, float height,
                                      float inset) {
  if (viewProj == nullptr || width <= 0 || height <= 0) return std::nullopt;
  const float* m = viewProj;
  const float cx = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
  const float cy = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
  const float cw = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
  const float halfW = width / 2, halfH = height / 2;
  float dx = 0, dy = 0;  // from the window's centre towards the point, in pixels, y down
  if (cw > kNearW) {
    const float nx = cx / cw, ny = cy / cw;
    if (std::fabs(nx) <= 1 && std::fabs(ny) <= 1) return std::nullopt;  // on screen
    dx = nx * halfW;
    dy = -ny * halfH;
  } else {
    // Behind the camera the division would turn the point round; the undivided clip
    // coordinates keep the side it lies on.
    dx = cx * halfW;
    dy = -cy * halfH;
    if (std::fabs(dx) < 1e-6f && std::fabs(dy) < 1e-6f) dy = 1;  // straight behind: down
  }
  // Where the line from the centre leaves the window shrunk by the inset.
  const float reachX = std::max(halfW - inset, 0.0f), reachY = std::max(halfH - inset, 0.0f);
  const float tx = std::fabs(dx) > 0 ? reachX / std::fabs(dx) : INFINITY;
  const float ty = std::fabs(dy) > 0 ? reachY / std::fabs(dy) : INFINITY;
  const float t = std::min(tx, ty);
  EdgeArrow a;
  a.x = halfW + dx * t;
  a.y = halfH + dy * t;
  a.angle = std::atan2(dy, dx);
  using Edge = EdgeArrow::Edge;
  a.edge = tx <= ty ? (dx < 0 ? Edge::Left : Edge::Right) : (dy < 0 ? Edge::Top : Edge::Bottom);
  return a;
}

namespace {

// Moves the arrows of one edge apart along it: kept in their order, at least `spacing` apart,
// inside [lo, hi] where the edge has room for them all.
void spreadEdge(std::vector<EdgeArrow>& arrows, EdgeArrow::Edge edge, bool alongY, float lo,
                float hi, float spacing) {
  auto along = [alongY](EdgeArrow& a) -> float& { return alongY ? a.y : a.x; };
  // Arrows of this edge to the front, in order along it.
  const auto end = std::partition(arrows.begin(), arrows.end(),
                                  [edge](const EdgeArrow& a) { return a.edge == edge; });
  if (end - arrows.begin() < 2) return;
  std::sort(arrows.begin(), end, [&](EdgeArrow& a, EdgeArrow& b) { return along(a) < along(b); });
  for (auto it = arrows.begin() + 1; it != end; ++it)
    along(*it) = std::max(along(*it), along(*(it - 1)) + spacing);
  // Pushed past the edge's end: back from there, but not past its start.
  if (along(*(end - 1)) > hi) {
    along(*(end - 1)) = hi;
    for (auto it = end - 1; it != arrows.begin(); --it)
      along(*(it - 1)) = std::max(lo, std::min(along(*(it - 1)), along(*it) - spacing));
  }
}

}  // namespace

void collectEdgeArrows(const Scene& scene, const float* viewProj, float width, float height,
                       float inset, float spacing, const GameObject* self,
                       std::vector<EdgeArrow>& out) {
  out.clear();
  if (viewProj == nullptr) return;
  for (Component* c : scene.componentsOf(MinimapMarker::bindings())) {
    const auto* marker = static_cast<const MinimapMarker*>(c);
    if (!marker->edgeArrow || !marker->shown() || &marker->object() == self) continue;
    if (auto a = edgeArrowFor(viewProj, marker->object().position(), width, height, inset)) {
      a->colour = marker->colour;
      out.push_back(*a);
    }
  }
  using Edge = EdgeArrow::Edge;
  spreadEdge(out, Edge::Left, true, inset, height - inset, spacing);
  spreadEdge(out, Edge::Right, true, inset, height - inset, spacing);
  spreadEdge(out, Edge::Top, false, inset, width - inset, spacing);
  spreadEdge(out, Edge::Bottom, false, inset, width - inset, spacing);
}

}  // namespace vel

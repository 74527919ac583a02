// The land around the scene: the ground's height (flat where the game's physics stands things,
// hills beyond), a lake, and the trees and rocks placed by a seeded scatter.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/physics/view_obstacles.h"
#include "engine/render/mat4.h"
#include "engine/render/model.h"

namespace vel {
class Scene;
}

namespace vel::render {

// The flat part of the ground: the physics' ground plane (y = 0) under the whole map.
inline constexpr float kFlatHalfX = 500, kFlatHalfZ = 300;
inline constexpr float kLandHalf = 1500;  // the ground mesh reaches this far from the origin
inline constexpr float kWaterLevel = -0.4f;

// Height of the ground at (x, z): 0 on the map, hills and a lake basin outside it.
float groundHeight(float x, float z);

// Whether (x, z) lies in the lake's basin (drawn as water).
bool inLake(float x, float z);

// The scrolling of the water's texture: the main-texture offset of the first shown mesh shaded
// as water (a scene's scroller moves it), or none. The lake and every water surface
// scroll by it, so the scene's data decides how the water flows.
Vec2 waterOffset(const Scene& scene);

struct Scattered {
  enum Kind : std::uint8_t { Pine, Broadleaf, Rock } kind;
  Mat4 model;
  Vec3 position;
  Vec3 extent;   // the size of the box its model is fitted into
  float radius;  // of its bounding sphere
};

// Trees and rocks of the land, the same for the same seed. Clearings are kept at the level
// areas (centres 180 units apart on a 5 x 3 grid) and along the paths between them.
std::vector<Scattered> scatter(std::uint32_t seed);

// What of them the view keeps out of, as upright cylinders: each tree's trunk and crown (a
// pine's from low down, a broadleaf's above its bare trunk) and each rock.
std::vector<Upright> uprights(const std::vector<Scattered>& scattered);

// The ground's colour map: grass with dirt paths along the rows and columns of the level grid,
// `width` x `height` RGB texels over the rectangle `groundRect` (x, z, width, depth); and a
// small tiling detail texture (grey around 0.62, so detail x 1.6 keeps the brightness).
inline constexpr float kGroundRect[4] = {-1024, -512, 2048, 1024};
void bakeGround(int width, int height, std::vector<std::uint8_t>& rgb);
void bakeDetail(int size, std::vector<std::uint8_t>& rgb);

// A square piece of the ground mesh: a run of its indices and the sphere around it, so the
// pieces out of view are not drawn.
struct GroundChunk {
  std::uint32_t first, count;  // indices
  Vec3 centre;
  float radius;
};

// Vertices of the ground mesh (cells of 25 units over the map, 50 over the hills), its
// indices chunk by chunk.
void buildGround(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices,
                 std::vector<GroundChunk>& chunks);
void buildLake(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices);

// The unit-sized primitive shapes a MeshRenderer names: box, sphere, capsule, plane.
void buildShape(std::string_view shape, std::vector<Vertex>& vertices,
                std::vector<std::uint32_t>& indices);

}  // namespace vel::render

/*
 * Builds the landscape from formulas: terrain heights, the lake, scattered trees and rocks, baked
 * ground colours and the basic mesh shapes. Lattice noise feeds both the hills and the colours,
 * and groundHeight() is used for the ground mesh as well as for placing objects, so the two agree.
 * The lake's ellipse comes from lakeDepth(), which shapes the bed, keeps plants away and answers
 * inLake(). The functions keep no state between calls; the mesh builders append to the vectors
 * they are given.
 */
#include "engine/render/world.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>

#include "engine/scene.h"
#include "platform/components/mesh_renderer.h"

namespace vel::render {

namespace {

constexpr float kPi = 3.14159265f;
// Levels stand on a grid of 5 columns and 3 rows, x from -360 to 360 and z from -180 to 180.
constexpr float kLevelSpacing = 180;
// The lake lies north of the map, in a basin between the hills.
constexpr float kLakeX = 0, kLakeZ = 380, kLakeRX = 300, kLakeRZ = 60;

// Gives each lattice point a fixed pseudo-random value from 0 to 1. The arithmetic is unsigned so
// that overflow wraps by definition, and negative coordinates convert cleanly too.
float hash(int x, int z) {
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(z) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // 24 bits are the most a float holds exactly.
  return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Eases t from 0 to 1 with zero slope at both ends, so blends join without a crease. t must
// already be within 0 to 1; 0.25 gives about 0.156.
float smooth(float t) {
  return t * t * (3 - 2 * t);
}

// Noise from 0 to 1 that equals hash() at whole coordinates and blends the four surrounding
// corners in between.
float valueNoise(float x, float z) {
  // floor, not a plain cast, keeps cells even below zero: -0.3 lies in cell -1 at fraction 0.7,
  // where a cast would give cell 0 and -0.3.
  const int ix = static_cast<int>(std::floor(x)), iz = static_cast<int>(std::floor(z));
  const float fx = smooth(x - static_cast<float>(ix)), fz = smooth(z - static_cast<float>(iz));
  const float a = hash(ix, iz), b = hash(ix + 1, iz), c = hash(ix, iz + 1),
              d = hash(ix + 1, iz + 1);
  // Blends along x on both edges of the cell, then between them along z. Corners 0, 1, 1, 1 at the
  // cell's middle give 0.5 and 1, so 0.75.
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
}

// A share, not a distance: 1 at the lake's centre, 0 on the shore ellipse, negative outside. The
// shore is crossed at x = 300 on the long axis and 60 units from the centre on the short one.
float lakeDepth(float x, float z) {
  const float dx = (x - kLakeX) / kLakeRX, dz = (z - kLakeZ) / kLakeRZ;
  return 1 - (dx * dx + dz * dz);
}

void vertex(std::vector<Vertex>& out, Vec3 p, Vec3 n, Vec3 colour, float u, float v) {
  Vertex x{};
  x.pos[0] = p.x;
  x.pos[1] = p.y;
  x.pos[2] = p.z;
  x.normal[0] = n.x;
  x.normal[1] = n.y;
  x.normal[2] = n.z;
  // Channels must lie within 0 to 1; nothing clamps them here, and a float outside the byte's
  // range has no defined conversion.
  x.colour[0] = static_cast<std::uint8_t>(colour.x * 255);
  x.colour[1] = static_cast<std::uint8_t>(colour.y * 255);
  x.colour[2] = static_cast<std::uint8_t>(colour.z * 255);
  x.colour[3] = 255;
  x.uv[0] = u;
  x.uv[1] = v;
  out.push_back(x);
}

// Distance from (x, z) to the nearest level centre, start pose or path.
float clearance(float x, float z) {
  // Each distance has the radius of its clearing taken off, so a negative result means the point
  // is inside one.
  float best = 1e9f;
  for (int i = -2; i <= 2; ++i)
    for (int j = -1; j <= 1; ++j) {
      const float cx = static_cast<float>(i) * kLevelSpacing,
                  cz = static_cast<float>(j) * kLevelSpacing;
      // A circle of 24 round the level's centre, and below it one of 14 round the spot 30 units
      // towards lower z.
      best = std::min(best, std::hypot(x - cx, z - cz) - 24.0f);
      best = std::min(best, std::hypot(x - cx, z - (cz - 30)) - 14.0f);
    }
  if (std::abs(x) < 400 && std::abs(z) < 250) {
    // Paths along z run through the level columns, at x = -360, -180, 0, 180 and 360. bakeGround()
    // paints by the same lines and limits, so change both together.
    const float gx = std::clamp(std::round(x / kLevelSpacing), -2.0f, 2.0f) * kLevelSpacing;
    // Paths along x run midway between the level rows, at z = -270, -90, 90 and 270; the shift by
    // 90 does that. z = 50 gives 140 / 180, rounded to 1, so the path at 90.
    const float gz =
        std::clamp(std::round((z + 90) / kLevelSpacing), -1.0f, 2.0f) * kLevelSpacing - 90;
    best = std::min(best, std::abs(x - gx) - 4.0f);
    best = std::min(best, std::abs(z - gz) - 4.0f);
  }
  return best;
}

}  // namespace

// Height is 0 within the flat rectangle, and hills rise with the distance from its edge. The flat
// part returns before the lake is considered, so the lake cannot cut into it.
float groundHeight(float x, float z) {
  const float ox = std::max(std::abs(x) - kFlatHalfX, 0.0f);
  const float oz = std::max(std::abs(z) - kFlatHalfZ, 0.0f);
  const float out = std::hypot(ox, oz);
  if (out <= 0) return 0;
  // The noise fades in over the first 80 units, so there is no step at the flat edge, and a steady
  // rise of 0.06 a unit is added. At 40 units out that is half the noise plus 2.4.
  const float hills =
      smooth(std::min(out / 80.0f, 1.0f)) *
          (6 + 26 * valueNoise(x / 140.0f, z / 140.0f) + 10 * valueNoise(x / 45.0f, z / 45.0f)) +
      out * 0.06f;
  const float lake = lakeDepth(x, z);
  if (lake > -0.6f) {
    // Hills fade out towards the lake; its bed sinks below the water.
    const float w = smooth(std::clamp((lake + 0.6f) / 0.6f, 0.0f, 1.0f));
    // From lake = -0.6 to 0 the weight goes from 0 to 1. The shore thus lies at -0.2 and the
    // deepest point at -3.2.
    return hills * (1 - w) + w * (-3.0f * std::max(lake, 0.0f) - 0.2f);
  }
  return hills;
}

bool inLake(float x, float z) {
  return lakeDepth(x, z) > 0;
}

// Takes the texture offset of the first active water renderer found; further ones are ignored, and
// with none the result is a default Vec2. The cast relies on the list holding only MeshRenderers.
Vec2 waterOffset(const Scene& scene) {
  for (const Component* c : scene.componentsOf(MeshRenderer::bindings())) {
    const auto* m = static_cast<const MeshRenderer*>(c);
    if (m->shading == Shading::Water && m->isActiveAndEnabled())
      return {m->textureOffset.x, m->textureOffset.y};
  }
  return {};
}

// Tries one object per 11 x 11 cell, moved to a random spot within it, which spreads them without
// visible rows. A seed repeats its result with the same standard library; the distribution's exact
// output is not fixed by the standard.
std::vector<Scattered> scatter(std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<Scattered> out;
  constexpr float kCell = 11;
  for (float x = -kLandHalf * 0.6f; x < kLandHalf * 0.6f; x += kCell)
    for (float z = -kLandHalf * 0.5f; z < kLandHalf * 0.5f; z += kCell) {
      const float px = x + unit(rng) * kCell, pz = z + unit(rng) * kCell;
      // All six random numbers of a cell are drawn before it can be rejected, so changing the
      // density or the lake does not shift the objects in other cells.
      const float roll = unit(rng), pick = unit(rng), size = 0.75f + 0.6f * unit(rng),
                  yaw = unit(rng) * 360;
      const float room = clearance(px, pz);
      // Sparse at the edges of the clearings, dense in the forest between them.
      const float density = room < 0 ? 0.0f : std::min(0.25f + room / 40.0f, 0.8f);
      // Density is 0.25 at a clearing's edge, 0.5 with 10 units of room and 0.8 from 22 on. The
      // lake test reaches beyond the shore, about 8 units on the short axis.
      if (roll > density || lakeDepth(px, pz) > -0.3f) continue;
      const float y = groundHeight(px, pz);
      Scattered s{};
      Vec3 extent;
      // Of the accepted spots about 8% become rocks, 54% pines and 38% broadleaf trees.
      if (pick < 0.08f) {
        s.kind = Scattered::Rock;
        extent = Vec3{2.2f, 1.2f, 1.8f} * (size * 1.3f);
      } else if (pick < 0.62f) {
        s.kind = Scattered::Pine;
        extent = Vec3{4.4f, 8.7f, 4.4f} * size;
      } else {
        s.kind = Scattered::Broadleaf;
        extent = Vec3{5.0f, 6.0f, 5.0f} * size;
      }
      // The position is the middle of the box, so it is raised by half the height, then sunk a
      // little so the base does not float on a slope. A broadleaf 6 high on ground 0 has its
      // middle at 2.95.
      s.position = {px, y + extent.y * 0.5f - (s.kind == Scattered::Rock ? 0.3f : 0.05f), pz};
      s.model = Mat4::trs(s.position, Quat::fromEuler({0, yaw, 0}), extent);
      s.extent = extent;
      // Half the box's diagonal: a sphere that holds the box at any yaw.
      s.radius = extent.length() * 0.5f;
      out.push_back(s);
    }
  return out;
}

// Gives a rock one entry and a tree two, each with x, z, a half width, the top and the base.
std::vector<Upright> uprights(const std::vector<Scattered>& scattered) {
  std::vector<Upright> out;
  out.reserve(scattered.size() * 2);
  // Shares of the models' boxes, as the models are drawn: a trunk is a tenth of its tree's
  // width; a pine's crown starts at a sixth of its height, a broadleaf's at two fifths, each
  // about as wide as the tree; a rock fills its box.
  for (const Scattered& s : scattered) {
    const float half = std::min(s.extent.x, s.extent.z) * 0.5f;
    // Recovers the bottom from the middle that scatter() stored, sinking included.
    const float base = s.position.y - s.extent.y * 0.5f, top = base + s.extent.y;
    if (s.kind == Scattered::Rock) {
      out.push_back({s.position.x, s.position.z, half, top, base});
      continue;
    }
    const float crown = s.kind == Scattered::Pine ? 0.16f : 0.4f;
    out.push_back({s.position.x, s.position.z, s.extent.x * 0.1f, top, base});
    // The crown shares the trunk's top. A pine 8.7 high and 4.4 wide with its base at 0 has a
    // crown from about 1.39 up, 1.76 in half width.
    out.push_back({s.position.x, s.position.z, half * 0.8f, top, base + s.extent.y * crown});
  }
  return out;
}

// Writes three bytes a texel, x along a row and z from row to row, replacing what `rgb` held.
void bakeGround(int width, int height, std::vector<std::uint8_t>& rgb) {
  rgb.resize(static_cast<std::size_t>(width * height * 3));
  auto mix = [](float a, float b, float t) { return a + (b - a) * t; };
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      // Samples at texel centres: 4 texels over 100 units lie 12.5, 37.5, 62.5 and 87.5 from the
      // edge.
      const float x = kGroundRect[0] +
                      (static_cast<float>(i) + 0.5f) * kGroundRect[2] / static_cast<float>(width);
      const float z = kGroundRect[1] +
                      (static_cast<float>(j) + 0.5f) * kGroundRect[3] / static_cast<float>(height);
      // The weights add up to 1, so g stays within 0 to 1 and the colours between their two ends.
      const float g =
          valueNoise(x * 0.15f, z * 0.15f) * 0.6f + valueNoise(x * 0.04f, z * 0.04f) * 0.4f;
      Vec3 c{mix(0.26f, 0.42f, g), mix(0.42f, 0.52f, g), mix(0.17f, 0.22f, g)};
      // Paths along the rows and columns of the level grid, wobbling a little.
      const float wobble = (valueNoise(x * 0.05f, z * 0.05f) - 0.5f) * 6.0f;
      float path = 0;
      if (std::abs(x) < 400 && std::abs(z) < 250) {
        const float gx =
            std::clamp(std::round((x + wobble) / kLevelSpacing), -2.0f, 2.0f) * kLevelSpacing;
        const float gz =
            std::clamp(std::round((z + wobble + 90) / kLevelSpacing), -1.0f, 2.0f) * kLevelSpacing -
            90;
        const float d = std::min(std::abs(x + wobble - gx), std::abs(z + wobble - gz));
        // Full dirt up to 1.6 units from the path's line, half at 2.2, none from 2.8 on.
        path = 1 - smooth(std::clamp((d - 1.6f) / 1.2f, 0.0f, 1.0f));
      }
      const float dn = valueNoise(x * 1.7f, z * 1.7f);
      const Vec3 dirt{mix(0.45f, 0.55f, dn), mix(0.36f, 0.46f, dn), mix(0.24f, 0.32f, dn)};
      c = c + (dirt - c) * path;
      const auto at = static_cast<std::size_t>((j * width + i) * 3);
      rgb[at] = static_cast<std::uint8_t>(std::clamp(c.x, 0.0f, 1.0f) * 255);
      rgb[at + 1] = static_cast<std::uint8_t>(std::clamp(c.y, 0.0f, 1.0f) * 255);
      rgb[at + 2] = static_cast<std::uint8_t>(std::clamp(c.z, 0.0f, 1.0f) * 255);
    }
}

// Bakes a grey noise tile that repeats without a seam. `size` must be at least 8, or the wrap
// would divide by zero, and a multiple of 8 for the edges to meet.
void bakeDetail(int size, std::vector<std::uint8_t>& rgb) {
  rgb.resize(static_cast<std::size_t>(size * size * 3));
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      // Tiling noise: the lattice wraps at `size / 8` cells.
      const int cells = size / 8;
      const float x = static_cast<float>(i) / 8.0f, z = static_cast<float>(j) / 8.0f;
      const int ix = static_cast<int>(x), iz = static_cast<int>(z);
      const float fx = smooth(x - static_cast<float>(ix)), fz = smooth(z - static_cast<float>(iz));
      // At size 64 there are 8 cells, and corner 8 on the far edge reads corner 0, which makes
      // opposite edges match.
      auto h = [&](int a, int b) { return hash(a % cells, b % cells); };
      const float a = h(ix, iz), b = h(ix + 1, iz), c = h(ix, iz + 1), d = h(ix + 1, iz + 1);
      const float v = (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
      // Grey runs from 145 to 170.
      const auto grey = static_cast<std::uint8_t>((0.57f + 0.1f * v) * 255);
      const auto at = static_cast<std::size_t>((j * size + i) * 3);
      rgb[at] = rgb[at + 1] = rgb[at + 2] = grey;
    }
}

// Indices count from vertex 0, so `vertices` must be empty on entry.
void buildGround(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices,
                 std::vector<GroundChunk>& chunks) {
  // Grid lines: every 25 units over the map (flat), coarser over the hills.
  std::vector<float> lines;
  for (float v = -kLandHalf; v < -600; v += 50) lines.push_back(v);
  for (float v = -600; v <= 600; v += 25) lines.push_back(v);
  for (float v = 650; v <= kLandHalf; v += 50) lines.push_back(v);
  const auto n = static_cast<std::uint32_t>(lines.size());
  auto height = [](float x, float z) { return groundHeight(x, z); };
  for (float z : lines)
    for (float x : lines) {
      // The normal comes from height differences across 4 units. Ground that rises by 1 over them
      // along x gives (-1, 4, 0) before normalising.
      const float e = 2;
      const Vec3 normal =
          Vec3{height(x - e, z) - height(x + e, z), 2 * e, height(x, z - e) - height(x, z + e)}
              .normalized();
      // Texture coordinates are the world x and z.
      vertex(vertices, {x, height(x, z), z}, normal, {1, 1, 1}, x, z);
    }
  // Chunks of up to 12 x 12 cells, each a contiguous run of indices.
  constexpr std::uint32_t kChunkCells = 12;
  // n lines bound n - 1 cells, and the last chunk takes what is left: 30 cells split into 12, 12
  // and 6.
  for (std::uint32_t cj = 0; cj + 1 < n; cj += kChunkCells)
    for (std::uint32_t ci = 0; ci + 1 < n; ci += kChunkCells) {
      GroundChunk chunk{static_cast<std::uint32_t>(indices.size()), 0, {}, 0};
      // Starts inside out, so the first vertex sets both corners.
      Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
      for (std::uint32_t j = cj; j < std::min(cj + kChunkCells, n - 1); ++j)
        for (std::uint32_t i = ci; i < std::min(ci + kChunkCells, n - 1); ++i) {
          const std::uint32_t a = j * n + i, b = a + 1, c = a + n, d = c + 1;
          // Both triangles wind counterclockwise seen from above.
          indices.insert(indices.end(), {a, c, b, b, c, d});
          for (std::uint32_t k : {a, b, c, d}) {
            const float* p = vertices[k].pos;
            lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
            hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
          }
        }
      chunk.count = static_cast<std::uint32_t>(indices.size()) - chunk.first;
      chunk.centre = (lo + hi) * 0.5f;
      // The sphere round the bounding box holds all the chunk's vertices, hills included.
      chunk.radius = (hi - lo).length() * 0.5f;
      chunks.push_back(chunk);
    }
}

// Builds a fan round a centre vertex. The indices start at 0, so `vertices` must be empty on
// entry. The rim lies 5% outside the ellipse of lakeDepth(), so the sheet reaches past what
// inLake() counts as lake.
void buildLake(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) {
  constexpr int kSegments = 48;
  vertex(vertices, {kLakeX, kWaterLevel, kLakeZ}, {0, 1, 0}, {1, 1, 1}, 0.5f, 0.5f);
  // The last rim vertex repeats the first one's place to close the fan.
  for (int k = 0; k <= kSegments; ++k) {
    const float a = 2 * kPi * static_cast<float>(k) / kSegments;
    vertex(vertices,
           {kLakeX + std::cos(a) * kLakeRX * 1.05f, kWaterLevel,
            kLakeZ + std::sin(a) * kLakeRZ * 1.05f},
           {0, 1, 0}, {1, 1, 1}, 0, 0);
    if (k > 0)
      indices.insert(indices.end(),
                     {0u, static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k + 1)});
  }
}

// Appends a shape of unit size centred on the origin. A name other than "plane", "box" or
// "capsule" gives a sphere.
void buildShape(std::string_view shape, std::vector<Vertex>& vertices,
                std::vector<std::uint32_t>& indices) {
  const Vec3 white{1, 1, 1};
  // Each face has four vertices of its own, so its normal stays flat and edges look sharp; a box
  // takes 24.
  auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 nrm) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertex(vertices, a, nrm, white, 0, 0);
    vertex(vertices, b, nrm, white, 1, 0);
    vertex(vertices, c, nrm, white, 1, 1);
    vertex(vertices, d, nrm, white, 0, 1);
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  if (shape == "plane") {
    quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
    return;
  }
  if (shape == "box") {
    const float h = 0.5f;
    quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    quad({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    quad({h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    quad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    quad({-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    return;
  }
  // Sphere and capsule: a UV sphere; the capsule stretches its middle band.
  const bool capsule = shape == "capsule";
  constexpr int kRings = 10, kSeg = 14;
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (int i = 0; i <= kRings; ++i) {
    const float th = kPi * static_cast<float>(i) / kRings;
    // The seam's vertices are doubled because they need u = 0 on one side and u = 1 on the other.
    for (int j = 0; j <= kSeg; ++j) {
      const float ph = 2 * kPi * static_cast<float>(j) / kSeg;
      const Vec3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
      Vec3 p = n * 0.5f;
      // Each half is flattened to 0.25 high and moved 0.25 outwards, so the capsule still spans
      // -0.5 to 0.5. Scaled by 2 in y alone, its caps become round.
      if (capsule) p.y = n.y * 0.25f + (n.y > 0 ? 0.25f : -0.25f);
      vertex(vertices, p, n, white, static_cast<float>(j) / kSeg, static_cast<float>(i) / kRings);
    }
  }
  for (int i = 0; i < kRings; ++i)
    for (int j = 0; j < kSeg; ++j) {
      const auto a = base + static_cast<std::uint32_t>(i * (kSeg + 1) + j);
      // The vertex one ring further down; a ring holds kSeg + 1 vertices because of the doubled
      // seam.
      const auto c = a + kSeg + 1;
      indices.insert(indices.end(), {a, a + 1, c, a + 1, c + 1, c});
    }
}

}  // namespace vel::render

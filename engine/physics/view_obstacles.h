// What the view keeps out of: the ground and upright obstacles (tree trunks, rocks). The orbit
// camera casts from the animal to where it would stand and stops short of the first obstacle
// and above the ground. Headless runs know the physics' ground plane (y = 0) and no uprights;
// the window hands over the land it draws (its hills and its scattered trees and rocks).
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

namespace vel {

class GameObject;

// An upright cylinder: centre (x, z), radius, the heights of its top and its bottom (a tree's
// crown stands above its bare trunk).
struct Upright {
  float x = 0, z = 0, radius = 0, top = 0, bottom = 0;
};

class ViewObstacles {
 public:
  // Replaces the land's uprights (sorted into a grid, so a cast looks only at those near it).
  void setUprights(std::vector<Upright> uprights);
  // Replaces the ground's height (default: 0 everywhere).
  void setGround(std::function<float(float x, float z)> height) { ground_ = std::move(height); }
  float ground(float x, float z) const { return ground_ ? ground_(x, z) : 0.0f; }

  // The share in [0, 1] of the way from `from` to `to` a ball of `radius` goes before it
  // touches an upright of the land (1: nothing in the way). An upright that already holds
  // `from` is not in the way: the view does not collapse onto an animal that stands in a trunk.
  float cast(Vec3 from, Vec3 to, float radius) const;

 private:
  static constexpr float kCell = 16;
  static std::int64_t cellKey(int i, int j) {
    return (static_cast<std::int64_t>(i) << 32) ^ static_cast<std::uint32_t>(j);
  }
  std::vector<Upright> uprights_;
  std::unordered_map<std::int64_t, std::vector<std::uint32_t>> cells_;
  float widest_ = 0;
  std::function<float(float, float)> ground_;
};

// The share of the way along the segment at which a ball of `radius` first touches `u`; 1 when
// it does not (or when `from` is already inside it: the animal standing in a trunk).
float castUpright(const Upright& u, Vec3 from, Vec3 to, float radius);

// The upright a scene's own tree or rock stands for: as wide and as tall as its scale.
Upright uprightOf(const GameObject& o);

}  // namespace vel

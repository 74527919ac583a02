// The herds the wild-animal benchmarks play: `Herd`, a level controller, the player and N
// animals in the engine, as a level holds them; and `LowerBoundHerd`, the yardstick, the same
// per-animal work as one plain loop.
//
// Both are played for ten seconds before timing. Every animal starts turned away from its route
// and turns in its first second or two, all at once; after that a few of them are turning at
// any time. A timing runs for a fraction of a second, which is hundreds of thousands of frames
// of a small herd but fewer than a hundred of a herd of 100,000: without the warm-up the large
// herd would be measured in its opening turn and the small one in play.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/wildlife/enemy_script.h"
#include "platform/components/animator.h"
#include "platform/components/box_collider.h"
#include "platform/components/image.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/minimap_marker.h"
#include "platform/components/nav_agent.h"

namespace wildlife_bench {

// Ten seconds at the engine's fixed step.
inline constexpr int kWarmUpFrames = 600;

// Where animal i of n stands, spread evenly through a ball of radius 4 to 14 around the player
// (inside awareness, outside fight range), and the offset from there to one end of its route
// (the other end is the opposite offset): two points 8 units apart at its own height.
struct Placing {
  float x, y, z;
  float acrossX, acrossZ;
};
inline Placing placeAnimal(int i, int n) {
  const float golden = 2.39996323f;  // golden angle: an even spread without a grid
  const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
  const float radius = 4 + 10 * std::cbrt(t);
  const float height = (2 * t - 1) * radius * 0.9f;
  const float flat = std::sqrt(radius * radius - height * height);
  const float angle = golden * static_cast<float>(i);
  return {flat * std::cos(angle), height, flat * std::sin(angle), -std::sin(angle) * 4,
          std::cos(angle) * 4};
}

// A level controller, the player at the origin and `n` animals of mixed kinds placed by
// placeAnimal, each walking between its two route points. Boxes are half a unit, so that up to
// 10,000 animals neighbours do not overlap, as animals in a level don't (100,000 stand about
// half a unit apart; no box is a trigger, so the contact search has nothing more to do).
class Herd {
 public:
  // `shown`: whether the herd starts active; otherwise it waits, hidden, under "Herd".
  explicit Herd(int n, bool shown = true) : engine_(vel::EngineConfig{}) {
    GameplayHandlerScript::Move.clear();
    vel::registerEngineComponents(engine_.registry());
    engine_.setProfile(std::make_unique<vel::MemoryProfileStore>());
    keys::write(keys::Tutorial, 1);
    keys::write(keys::CurrentLevel, 1);

    auto s = engine_.newScene("Tiger Scene");
    vel::GameObject& controllerObject = s->create("Level Controller", nullptr);
    controller_ = &controllerObject.add<GameplayHandlerScript>();
    controller_->Player = &s->create("Player", nullptr);
    herd_ = &s->create("Herd", nullptr);
    herd_->setActive(shown);

    const AnimalType kinds[] = {AnimalType::Rabbit,   AnimalType::Fox,   AnimalType::Deer,
                                AnimalType::Sheep,    AnimalType::Moose, AnimalType::Pig,
                                AnimalType::Crocodile};
    for (int i = 0; i < n; ++i) {
      const Placing place = placeAnimal(i, n);
      const vel::Vec3 at{place.x, place.y, place.z};

      vel::GameObject& target = s->create("Target" + std::to_string(i), herd_);
      vel::GameObject& animal = s->create("Animal", &target);
      animal.setLocalPosition(at);
      auto& script = animal.add<EnemyScript>();
      script.AnimalTyp = kinds[i % 7];
      animal.add<vel::NavAgent>();
      animal.add<vel::Animator>();
      animal.add<vel::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
      animal.add<vel::MinimapMarker>();
      for (int c = 0; c < 4; ++c) s->create("Part", &animal);
      vel::GameObject& canvas = s->create("Canvas", animal.child(3));
      s->create("Bar", &canvas).add<vel::Image>();

      vel::GameObject& points = s->create("Points", &target);
      const vel::Vec3 across{place.acrossX, 0, place.acrossZ};
      for (const vel::Vec3& p : {at + across, at - across}) {
        vel::GameObject& point = s->create("Point", &points);
        point.setLocalPosition(p);
        point.add<vel::MeshRenderer>();
      }
    }
    engine_.startScene(std::move(s));
    engine_.frame();  // the controller's start-up
    keepPlaying();
  }
  ~Herd() { GameplayHandlerScript::Move.clear(); }

  // Holds the level in play however long the benchmark runs (stamina would run out).
  void keepPlaying() {
    controller_->isGameStart = true;
    controller_->stamina = 100;
  }
  // Ten seconds of play: see the top of this file.
  void warmUp() {
    for (int frame = 0; frame < kWarmUpFrames; ++frame) {
      keepPlaying();
      engine_.frame();
    }
  }
  vel::Engine& engine() { return engine_; }
  vel::GameObject& herd() { return *herd_; }

 private:
  vel::Engine engine_;
  vel::GameObject* herd_ = nullptr;
  GameplayHandlerScript* controller_ = nullptr;
};

// The yardstick for the engine's herd: the same per-animal work written as a plain loop over
// struct-of-arrays, with no engine, scene objects or components. It exists only to measure
// the frame against; nothing in the game uses it.
//
// Per animal and frame, as the wild animals do it: the distance to the player, the awareness,
// arrival and fight range checks, the route choice (a new random point on arrival), a step
// toward the route point at speed × dt, the facing turned toward it, the deferred
// "Distance :" log record (prefix and number) and the "fight Fight " one, in a ring of 4,096
// records as the engine's log keeps them, and a box test against the player's box. The
// animals stand where `Herd`'s do (placeAnimal), so the branches go the same way.
struct LowerBoundHerd {
  struct LogEntry {
    const char* prefix;
    float value;
  };
  static constexpr std::size_t kLogRing = 4096;

  explicit LowerBoundHerd(int n) {
    const auto size = static_cast<std::size_t>(n);
    for (auto* v : {&x, &y, &z, &faceX, &faceZ, &health}) v->assign(size, 0);
    for (auto& v : routeX) v.assign(size, 0);
    for (auto& v : routeZ) v.assign(size, 0);
    point.assign(size, 0);
    moving.assign(size, 0);
    fighting.assign(size, 0);
    log.resize(kLogRing);
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const Placing place = placeAnimal(i, n);
      x[k] = place.x;
      y[k] = place.y;
      z[k] = place.z;
      faceZ[k] = 1;
      health[k] = 100;
      routeX[0][k] = x[k] + place.acrossX;
      routeZ[0][k] = z[k] + place.acrossZ;
      routeX[1][k] = x[k] - place.acrossX;
      routeZ[1][k] = z[k] - place.acrossZ;
      point[k] = static_cast<std::uint8_t>(i & 1);
    }
  }

  // Ten seconds of play, as the engine's herd: see the top of this file.
  void warmUp() {
    for (int frame = 0; frame < kWarmUpFrames; ++frame) this->frame(1.0f / 60);
  }
  // What one frame reads and writes per animal: position (12), facing (8), health (4), two
  // route points (16), point, flags (3) and two log records (32).
  static constexpr int kBytesPerAnimal = 12 + 8 + 4 + 16 + 3 + 32;

  // One frame; returns the number of box contacts with the player.
  int frame(float dt) {
    const float px = 0, py = 0, pz = 0;  // the player, with a unit box
    const float speed = 3.5f, reachBox = 0.25f + 0.5f;
    int contacts = 0;
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) {
      const float hx = x[i], hy = y[i], hz = z[i];
      const float dx = px - hx, dy = py - hy, dz = pz - hz;
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      log[next++ % kLogRing] = {"Distance :", d};

      float tx = hx, tz = hz;  // where to walk this frame
      if (d >= 15) {
        moving[i] = 0;
        fighting[i] = 0;
      } else {
        if (health[i] > 0) {
          tx = routeX[point[i]][i];
          tz = routeZ[point[i]][i];
          const float ax = tx - hx, az = tz - hz;
          moving[i] = 1;
          if (std::sqrt(ax * ax + az * az) < 3) {
            rng ^= rng << 13;
            rng ^= rng >> 17;
            rng ^= rng << 5;
            point[i] = static_cast<std::uint8_t>(rng & 1);
          }
        }
        if (d < 3) {
          moving[i] = 0;
          fighting[i] = 1;
          tx = hx;
          tz = hz;
        } else {
          log[next++ % kLogRing] = {"fight Fight ", 0};
          fighting[i] = 0;
        }
      }

      // The step toward the point, and the facing along it.
      const float toX = tx - hx, toZ = tz - hz;
      const float dist = std::sqrt(toX * toX + toZ * toZ);
      if (dist > 1e-6f) {
        const float inv = 1 / dist;
        faceX[i] = toX * inv;
        faceZ[i] = toZ * inv;
        const float stride = std::fmin(speed * dt, dist) * inv;
        x[i] = hx + toX * stride;
        z[i] = hz + toZ * stride;
      }

      contacts += std::fabs(x[i] - px) < reachBox && std::fabs(hy - py) < reachBox &&
                  std::fabs(z[i] - pz) < reachBox;
    }
    return contacts;
  }

  std::vector<float> x, y, z, faceX, faceZ, health;
  std::vector<float> routeX[2], routeZ[2];
  std::vector<std::uint8_t> point, moving, fighting;
  std::vector<LogEntry> log;
  std::size_t next = 0;
  std::uint32_t rng = 2463534242u;
};

}  // namespace wildlife_bench

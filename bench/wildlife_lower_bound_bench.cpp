// The yardstick for BM_WildlifeFrame: the same per-animal work written as a plain loop over
// struct-of-arrays, with no engine, scene objects or components. It exists only to measure
// the frame against; nothing in the game uses it.
//
// Per animal and frame, as the wild animals do it: the distance to the player, the awareness,
// arrival and fight range checks, the route choice (a new random point on arrival), a step
// toward the route point at speed × dt, the facing turned toward it, the deferred
// "Distance :" log record (prefix and number) and the "fight Fight " one, in a ring of 4,096
// records as the engine's log keeps them, and a box test against the player's box. The
// layout and the herd are those of BM_WildlifeFrame (a ball of radius 4 to 14 around the
// player, two route points 8 units apart per animal), so the branches go the same way.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct LogEntry {
  const char* prefix;
  float value;
};

constexpr std::size_t kLogRing = 4096;

struct LowerBoundHerd {
  explicit LowerBoundHerd(int n) {
    const auto size = static_cast<std::size_t>(n);
    for (auto* v : {&x, &y, &z, &faceX, &faceZ, &health}) v->assign(size, 0);
    for (auto& v : routeX) v.assign(size, 0);
    for (auto& v : routeZ) v.assign(size, 0);
    point.assign(size, 0);
    moving.assign(size, 0);
    fighting.assign(size, 0);
    log.resize(kLogRing);
    const float golden = 2.39996323f;
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
      const float radius = 4 + 10 * std::cbrt(t);
      const float height = (2 * t - 1) * radius * 0.9f;
      const float flat = std::sqrt(radius * radius - height * height);
      const float angle = golden * static_cast<float>(i);
      x[k] = flat * std::cos(angle);
      y[k] = height;
      z[k] = flat * std::sin(angle);
      faceZ[k] = 1;
      health[k] = 100;
      routeX[0][k] = x[k] - std::sin(angle) * 4;
      routeZ[0][k] = z[k] + std::cos(angle) * 4;
      routeX[1][k] = x[k] + std::sin(angle) * 4;
      routeZ[1][k] = z[k] - std::cos(angle) * 4;
      point[k] = static_cast<std::uint8_t>(i & 1);
    }
  }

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

void BM_WildlifeLowerBound(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LowerBoundHerd herd(n);
  for (int frame = 0; frame < 600; ++frame) herd.frame(1.0f / 60);  // as BM_WildlifeFrame warms up
  for (auto _ : state) {
    benchmark::DoNotOptimize(herd.frame(1.0f / 60));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["per_animal"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // What one frame reads and writes per animal: position (12), facing (8), health (4), two
  // route points (16), point, flags (3) and two log records (32).
  state.counters["bytes_per_animal"] = 12 + 8 + 4 + 16 + 3 + 32;
}
BENCHMARK(BM_WildlifeLowerBound)->RangeMultiplier(10)->Range(10, 100000);

}  // namespace

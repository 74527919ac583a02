// The shortcuts of the hot paths' arithmetic must decide and measure exactly as the plain
// forms they stand for: every pose and logged value depends on it.
#include "platform/math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace vel {
namespace {

float below(float f) {
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) - 1);
}

TEST(ShorterThanSquared, DecidesAsTheSquareRootDoes) {
  std::mt19937 rng(7);
  for (const float limit : {1e-6f, 1e-3f, 0.1f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 15.0f}) {
    const float bound = shorterThanSquared(limit);
    EXPECT_GE(std::sqrt(bound), limit) << limit;
    EXPECT_LT(std::sqrt(below(bound)), limit) << limit;
    // Squared lengths around the bound, and anywhere below and above it.
    std::uniform_int_distribution<std::int32_t> near(-4096, 4096);
    std::uniform_real_distribution<float> anywhere(0, 4 * bound);
    for (int i = 0; i < 20000; ++i) {
      const float sq = i % 2 ? std::bit_cast<float>(std::bit_cast<std::int32_t>(bound) + near(rng))
                             : anywhere(rng);
      ASSERT_EQ(std::sqrt(sq) < limit, sq < bound) << limit << " " << sq;
    }
  }
}

TEST(QuatAxes, EqualTheRotatedAxes) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> component(-1, 1), degrees(-360, 360);
  std::vector<Quat> turns = {Quat::identity(), Quat{0, 0, 1, 0}, Quat{0, 1, 0, 0}, Quat{0, 0, 0, 1},
                             Quat{-1, 0, 0, 0}};
  for (const float yaw : {0.0f, 90.0f, 180.0f, -90.0f, 270.0f, 45.0f})
    turns.push_back(Quat::fromEuler({0, yaw, 0}));
  for (const Vec3 ahead : {Vec3{0, 0, -1}, Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0.3f, -2, 5}})
    turns.push_back(Quat::lookRotation(ahead));
  for (int i = 0; i < 20000; ++i) {
    turns.push_back(
        i % 2 ? Quat{component(rng), component(rng), component(rng), component(rng)}.normalized()
              : Quat::fromEuler({degrees(rng), degrees(rng), degrees(rng)}));
  }
  for (const Quat& q : turns) {
    // == takes a zero of either sign as equal, which is the promise.
    ASSERT_EQ(q.forwardAxis(), q.forward()) << q.w << " " << q.x << " " << q.y << " " << q.z;
    ASSERT_EQ(q.rightAxis(), q.rotate({1, 0, 0})) << q.w << " " << q.x << " " << q.y << " " << q.z;
  }
}

}  // namespace
}  // namespace vel

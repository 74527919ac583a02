// Floats becoming integers: the one saturating conversion, and the binding table's writes,
// calls and formats that go through it. Each case here was undefined behaviour once.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/binding.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "tests/engine/core_fixture.h"

namespace vel {
namespace {

// Pins the edges of turning floats into integers, from the bare helpers up to their callers. The
// cast and the whole-number check run on plain values first, then a started probe object takes a
// field write and calls by name, and last come the int64 limits as padded text. Out of range, the
// cast clamps where the binding refuses with false.
TEST(FloatConversion, SaturatesInsteadOfOverflowing) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(saturatingCast<std::int32_t>(1e30), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturatingCast<std::int32_t>(-1e30), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(saturatingCast<std::int32_t>(2147483647.0), 2147483647);
  // 2147483648.0 is 2^31, one past the largest int32; a double holds both exactly, so this pair
  // straddles the limit.
  EXPECT_EQ(saturatingCast<std::int32_t>(2147483648.0), 2147483647);
  // Truncates toward zero: flooring would give -3.
  EXPECT_EQ(saturatingCast<std::int32_t>(-2.9), -2);
  EXPECT_EQ(saturatingCast<std::int32_t>(nan), 0);
  EXPECT_EQ(saturatingCast<std::int64_t>(inf), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturatingCast<std::int64_t>(-inf), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(saturatingCast<std::uint64_t>(1e300), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(saturatingCast<std::uint64_t>(-5.0), 0u);

  // The range is lopsided: -2^31 fits an int32, +2^31 does not.
  EXPECT_TRUE(isWhole<std::int32_t>(-2147483648.0));
  EXPECT_FALSE(isWhole<std::int32_t>(2147483648.0));
  EXPECT_FALSE(isWhole<std::int32_t>(1e30));
  EXPECT_FALSE(isWhole<std::int32_t>(2.5));
  EXPECT_FALSE(isWhole<std::int32_t>(nan));
  EXPECT_FALSE(isWhole<std::int32_t>(inf));
}

TEST(FloatConversion, BindingWritesAndCallsRefuseFloatsNoIntHolds) {
  test::EngineFixture f;
  test::Probe& p = f.probe("A");
  f.start();
  const ClassBinding& b = p.classBinding();
  const FieldInfo* pings = b.field("pings");
  ASSERT_NE(pings, nullptr);
  EXPECT_FALSE(writeField(p, *pings, 0, Value{1e30f}));
  EXPECT_FALSE(writeField(p, *pings, 0, Value{std::numeric_limits<float>::infinity()}));
  EXPECT_TRUE(writeField(p, *pings, 0, Value{12.0f}));
  EXPECT_EQ(p.pings, 12);

  // Emptied so that the full comparison below also proves the two refused calls never reached the
  // method.
  test::journal().clear();
  EXPECT_FALSE(p.callByName("pingWith", Arg{1e30f}));
  EXPECT_FALSE(p.callByName("pingWith", Arg{std::numeric_limits<float>::quiet_NaN()}));
  EXPECT_TRUE(p.callByName("pingWith", Arg{-4.0f}));
  EXPECT_EQ(test::journal(), std::vector<std::string>{"A.ping -4"});
}

TEST(FloatConversion, TwoDigitsTakesTheWholeInt64Range) {
  // The minimum has no positive int64 counterpart, so negating it to get its digits would
  // overflow.
  EXPECT_EQ(twoDigits(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(twoDigits(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
  // The sign is not counted in the two digits.
  EXPECT_EQ(twoDigits(-3), "-03");
  EXPECT_EQ(twoDigits(7), "07");
}

}  // namespace
}  // namespace vel

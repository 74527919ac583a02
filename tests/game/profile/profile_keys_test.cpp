/*
 * Checks that typed profile keys read their defaults, build their stored names correctly and add
 * without overflow. Keys are read and written through the store given to the engine, so some tests
 * go past them to that store to check the exact stored name.
 */
#include "game/profile/profile_keys.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/engine.h"
#include "engine/profile/profile_stores.h"

namespace {

class ProfileKeysTest : public ::testing::Test {
 protected:
  // Each test gets its own empty store, which is what makes reading the defaults meaningful.
  ProfileKeysTest() { engine.setProfile(std::make_unique<vel::MemoryProfileStore>()); }
  vel::Engine engine{vel::EngineConfig{}};
};

TEST_F(ProfileKeysTest, FreshInstallReadsTheDefaults) {
  struct IntCase {
    keys::IntKey key;
    std::int32_t expected;
  };
  const IntCase ints[] = {{keys::CurrentLevel, 1}, {keys::totalLevels, 1}, {keys::SelectedBus, 1},
                          {keys::Cash, 0},         {keys::Diamond, 0},     {keys::Sound, 0},
                          {keys::Quality, 1},      {keys::PlayerLevel, 1}, {keys::Tutorial, 0},
                          {keys::Defence, 5},      {keys::Attack, 10},     {keys::NoAds, 0}};
  // The key's name is added to the failure message, since the loop line alone would not tell which
  // default is wrong.
  for (const auto& c : ints) EXPECT_EQ(keys::read(c.key), c.expected) << c.key.name;
  EXPECT_FLOAT_EQ(keys::read(keys::HealthGameplay), 100);
  EXPECT_FLOAT_EQ(keys::read(keys::Experience), 0);
  EXPECT_FLOAT_EQ(keys::read(keys::TotalExperience), 1000);
  EXPECT_EQ(keys::read(keys::Name), "abc");
  EXPECT_EQ(keys::read(keys::LastChestOpen1), "0");
  for (int s = 0; s < 5; ++s) EXPECT_EQ(keys::read(keys::skillLockedKey(s)), 0);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(keys::read(keys::busStatusKey(n)), 0);
}

// The numbering differs by key: skill locks store index + 1, while skill prices and bus states use
// the number as given.
TEST_F(ProfileKeysTest, CompositeKeysJoinTextAndNumberWithoutPadding) {
  EXPECT_EQ(keys::skillLockedKey(2).name, "SkillLocked3");
  EXPECT_EQ(keys::skillPriceKey(0, 10).name, "SkillPrice0");
  EXPECT_EQ(keys::busStatusKey(4).name, "Bus4Status");

  keys::write(keys::skillLockedKey(1), 1);
  EXPECT_EQ(engine.profileStore().getInt("SkillLocked2", 0), 1);
  EXPECT_EQ(keys::read(keys::skillLockedKey(0)), 0);
}

TEST_F(ProfileKeysTest, SkillPriceFallsBackToTheShopsOwnPrice) {
  EXPECT_EQ(keys::read(keys::skillPriceKey(3, 250)), 250);
  engine.profileStore().setInt("SkillPrice3", 90);
  EXPECT_EQ(keys::read(keys::skillPriceKey(3, 250)), 90);
}

// add() returns the new total. It does not stop at zero, so 50 - 80 gives -30, but max - 1 plus
// 50000 stays at max.
TEST_F(ProfileKeysTest, AddSaturatesInsteadOfOverflowing) {
  EXPECT_EQ(keys::add(keys::Cash, 50), 50);
  EXPECT_EQ(keys::add(keys::Cash, -80), -30);
  keys::write(keys::Cash, std::numeric_limits<std::int32_t>::max() - 1);
  EXPECT_EQ(keys::add(keys::Cash, 50000), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(keys::read(keys::Cash), std::numeric_limits<std::int32_t>::max());
}

}  // namespace

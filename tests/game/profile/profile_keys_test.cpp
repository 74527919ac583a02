/*
 * Checks the typed profile keys against an in-memory store: defaults, composed names, and the
 * limits on adding and spending. The `keys` functions take no engine argument, yet their writes
 * show up in the fixture engine's profile store, so that engine has to exist while they run. Some
 * tests go through the store by literal name, which pins the stored spelling as well as the round
 * trip.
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
  // GoogleTest builds a new fixture for each test, so values written by one test don't reach the
  // next.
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
  for (const auto& c : ints) EXPECT_EQ(keys::read(c.key), c.expected) << c.key.name;
  EXPECT_FLOAT_EQ(keys::read(keys::HealthGameplay), 100);
  EXPECT_FLOAT_EQ(keys::read(keys::Experience), 0);
  EXPECT_FLOAT_EQ(keys::read(keys::TotalExperience), 1000);
  EXPECT_EQ(keys::read(keys::Name), "abc");
  EXPECT_EQ(keys::read(keys::LastChestOpen1), "0");
  for (int s = 0; s < 5; ++s) EXPECT_EQ(keys::read(keys::skillLockedKey(s)), 0);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(keys::read(keys::busStatusKey(n)), 0);
}

TEST_F(ProfileKeysTest, CompositeKeysJoinTextAndNumberWithoutPadding) {
  // The lock key's name is one above its index (2 gives "SkillLocked3"), while price and bus keys
  // use the number unchanged.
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

TEST_F(ProfileKeysTest, AddSaturatesInsteadOfOverflowing) {
  EXPECT_EQ(keys::add(keys::Cash, 50), 50);
  EXPECT_EQ(keys::add(keys::Cash, -80), 0);           // a balance stops at zero
  EXPECT_EQ(keys::add(keys::AnimalsKilled, -3), -3);  // a key without a floor goes on
  // From one below the maximum, adding 50000 can't fit in 32 bits; the clamped result must be both
  // returned and stored.
  keys::write(keys::Cash, std::numeric_limits<std::int32_t>::max() - 1);
  EXPECT_EQ(keys::add(keys::Cash, 50000), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(keys::read(keys::Cash), std::numeric_limits<std::int32_t>::max());
}

TEST_F(ProfileKeysTest, SpendPaysOnlyWhatTheBalanceCovers) {
  struct Case {
    int balance, price;
    bool paid;
    int after;
  };
  // A refused payment leaves the balance untouched. Price -10 is refused, since subtracting it
  // would raise 50 to 60, but a price of 0 succeeds even on an empty balance.
  const Case cases[] = {{1000, 1000, true, 0}, {1000, 999, true, 1}, {999, 1000, false, 999},
                        {0, 1, false, 0},      {50, -10, false, 50}, {0, 0, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + " - " + std::to_string(c.price));
    keys::write(keys::Diamond, c.balance);
    EXPECT_EQ(keys::spend(keys::Diamond, c.price), c.paid);
    EXPECT_EQ(keys::read(keys::Diamond), c.after);
  }
}

}  // namespace

// Every key of the player profile, declared once with its type and default. Game code reads
// and writes progress only through these constants and helpers, never with bare key strings.
//
//   std::int32_t level = keys::read(keys::CurrentLevel);   // 1 on a fresh install
//   keys::write(keys::Cash, cash + 50);
//   keys::read(keys::skillLockedKey(2))                     // "SkillLocked3"
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace keys {

// A fixed key: its name, the default returned while it has never been written, and the values
// it can meaningfully hold. A stored value outside them (negative cash from an old file, a
// health capacity that is not a number) reads as the default, with one warning naming the key:
// the meaningless value is removed from the profile.
struct IntKey {
  std::string_view name;
  std::int32_t fallback;
  std::int32_t min = std::numeric_limits<std::int32_t>::min();
  std::int32_t max = std::numeric_limits<std::int32_t>::max();
};
// Infinite and not-a-number values never have a meaning.
struct FloatKey {
  std::string_view name;
  float fallback;
  float min = std::numeric_limits<float>::lowest();
  float max = std::numeric_limits<float>::max();
};
struct StringKey {
  std::string_view name;
  std::string_view fallback;
};
// A key whose name is built at run time from a fixed text and a number.
struct BuiltIntKey {
  std::string name;
  std::int32_t fallback;
};

// Reads from the running game's profile store; the key's default when absent.
std::int32_t read(const IntKey& k);
std::int32_t read(const BuiltIntKey& k);
float read(const FloatKey& k);
std::string read(const StringKey& k);

// Writes are visible to every later read at once, in any scene.
void write(const IntKey& k, std::int32_t value);
void write(const BuiltIntKey& k, std::int32_t value);
void write(const FloatKey& k, float value);
void write(const StringKey& k, std::string_view value);

// Declares every key above (and the built ones) to the engine, which makes room for them in
// the profile at each scene load: a key written for the first time in play allocates nothing.
void declareAll();

// Read-modify-write of a counter or balance: stores read(k) + delta (saturated at the key's
// min and max, so at 0 for cash and diamonds) and returns it.
std::int32_t add(const IntKey& k, std::int32_t delta);

// Pays `price` out of a balance when it covers it: stores read(k) - price and returns true.
// A balance short of the price, or a negative price, is left as it is (false). Every purchase
// goes through here, so no balance goes below zero.
bool spend(const IntKey& k, std::int32_t price);

// --- Progress ---
inline constexpr IntKey CurrentLevel{"CurrentLevel",
                                     1};  // level played next, 1..15; 16 after the last
inline constexpr IntKey totalLevels{"totalLevels", 1};  // unlocked levels, at most 15
inline constexpr IntKey UnlockedLevels{"UnlockedLevels", 0};
inline constexpr IntKey Tutorial{"Tutorial", 0};  // 0: the first-run cut-scene plays
inline constexpr IntKey SelectedMode{"SelectedMode", 1};

// --- Currency ---
inline constexpr IntKey Cash{"Cash", 0, 0};
inline constexpr IntKey Diamond{"Diamond", 0, 0};

// --- Animals (1..5; animals 1 and 2 are always owned) ---
inline constexpr IntKey SelectedBus{"SelectedBus", 1};
inline constexpr IntKey UnlockedTigers{"UnlockedTigers", 0};
// "Bus" + n + "Status": 1 when animal n is owned.
BuiltIntKey busStatusKey(int n);

// --- Skills (0..4) ---
// "SkillLocked" + (s + 1): 1 when skill s is owned, in spite of the key's wording.
BuiltIntKey skillLockedKey(int s);
// "SkillPrice" + s: a stored override of the diamond price of skill s. It is never written,
// so its default is the caller's own configured price.
BuiltIntKey skillPriceKey(int s, std::int32_t shopPrice);
inline constexpr IntKey UnlockedSkills{"UnlockedSkills", 0};

// --- Attribute upgrades ---
inline constexpr IntKey HealthAttribute{"HealthAttribute", 1};
inline constexpr IntKey UpgradeHealthCash{"UpgradeHealthCash", 100};
inline constexpr FloatKey HealthGameplay{"HealthGameplay", 100.0f, 1.0f};  // health capacity
inline constexpr IntKey DefenceAttribute{"DefenceAttribute", 1};
inline constexpr IntKey UpgradeDefenceCash{"UpgradeDefenceCash", 100};
inline constexpr IntKey Defence{"Defence", 5};
inline constexpr IntKey AttackAttribute{"AttackAttribute", 1};
inline constexpr IntKey UpgradeAttackCash{"UpgradeAttackCash", 100};
inline constexpr IntKey Attack{"Attack", 10};

// --- Experience ---
inline constexpr FloatKey Experience{"Experience", 0.0f, 0.0f};
inline constexpr FloatKey TotalExperience{"TotalExperience", 1000.0f, 1.0f};  // never written
inline constexpr IntKey PlayerLevel{"PlayerLevel", 1, 1};

// --- Kill statistics (written by the wild animals; never read back) ---
inline constexpr IntKey HuntedAnimals{"HuntedAnimals", 0};
inline constexpr IntKey AnimalsKilled{"AnimalsKilled", 0};
inline constexpr IntKey RabbitsKilled{"RabbitsKilled", 0};
inline constexpr IntKey FoxKilled{"FoxKilled", 0};
inline constexpr IntKey DeerKilled{"DeerKilled", 0};
inline constexpr IntKey IbexKilled{"IbexKilled", 0};
inline constexpr IntKey BearKilled{"BearKilled", 0};
inline constexpr IntKey PigKilled{"PigKilled", 0};

// --- Settings ---
inline constexpr IntKey Quality{"Quality", 1};
inline constexpr IntKey Sound{"Sound", 0};  // 0: sound on, 1: off

// --- Player identity ---
inline constexpr StringKey Name{"Name", "abc"};
inline constexpr IntKey Flag{"Flag", 0};

// --- Gift chest: wall-clock ticks of the last opening, in decimal ---
inline constexpr StringKey LastChestOpen1{"LastChestOpen1", "0"};

// --- Feature flags ---
inline constexpr IntKey NoAds{"NoAds", 0};
inline constexpr IntKey EverythingBought{"EverythingBought", 0};

}  // namespace keys

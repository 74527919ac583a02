/*
 * Reads and writes the player's progress in the engine's profile store through typed key
 * descriptions. Fixed number keys are checked against their range on reading, not on writing, and
 * a value outside it is deleted and replaced by the default. The balance helpers build on those
 * same reads and writes, so they start from a value already in range. Built keys get their names
 * from a number at run time, and the names are handed to the engine in one list.
 */
#include "game/profile/profile_keys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/log.h"
#include "platform/profile.h"

namespace keys {

namespace {

// The default in place of a stored value the key cannot hold. The value goes from the profile,
// so the warning comes once and the next read is the plain default.
template <class T>
T refuse(std::string_view name, const std::string& stored, T fallback, const std::string& shown) {
  vel::logWarning("profile key \"" + std::string(name) + "\" holds " + stored +
                  ", which it cannot mean; it is removed and reads as its default " + shown);
  vel::profile().deleteKey(name);
  return fallback;
}

}  // namespace

// An absent key yields its default, which passes through the same range test, so a key's default
// must lie within its own min and max.
std::int32_t read(const IntKey& k) {
  const std::int32_t v = vel::profile().getInt(k.name, k.fallback);
  if (v >= k.min && v <= k.max) return v;
  return refuse(k.name, vel::decimal(v), k.fallback, vel::decimal(k.fallback));
}
// No range is tested: a built key carries only a name and a default.
std::int32_t read(const BuiltIntKey& k) {
  return vel::profile().getInt(k.name, k.fallback);
}
float read(const FloatKey& k) {
  const float v = vel::profile().getFloat(k.name, k.fallback);
  // A HealthGameplay of 0 is below its minimum of 1 and reads as 100; a stored NaN or infinity
  // fails isfinite and is replaced likewise.
  if (std::isfinite(v) && v >= k.min && v <= k.max) return v;
  return refuse(k.name, vel::general(v), k.fallback, vel::general(k.fallback));
}
std::string read(const StringKey& k) {
  return vel::profile().getString(k.name, k.fallback);
}

void write(const IntKey& k, std::int32_t value) {
  vel::profile().setInt(k.name, value);
}
void write(const BuiltIntKey& k, std::int32_t value) {
  vel::profile().setInt(k.name, value);
}
void write(const FloatKey& k, float value) {
  vel::profile().setFloat(k.name, value);
}
void write(const StringKey& k, std::string_view value) {
  vel::profile().setString(k.name, value);
}

std::int32_t add(const IntKey& k, std::int32_t delta) {
  // Saturates at the key's range: a balance never overflows into its opposite sign, and a
  // negative addition (a scene control's) stops at zero cash rather than below it.
  const std::int64_t sum = static_cast<std::int64_t>(read(k)) + delta;
  // With Cash at 30, adding -50 gives -20 and stores 0. The sum is 64-bit, so 2147483647 plus 1 is
  // clamped to the maximum instead of wrapping.
  const auto value = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, k.min, k.max));
  write(k, value);
  return value;
}

bool spend(const IntKey& k, std::int32_t price) {
  if (price < 0) {
    // A negative price from scene data or the profile would pay the player for buying.
    vel::logWarning("a price of " + vel::decimal(price) + " in \"" + std::string(k.name) +
                    "\" is negative; nothing is bought");
    return false;
  }
  const std::int32_t balance = read(k);
  // A price equal to the balance is accepted and leaves 0. Past this test price lies in
  // 0..balance, so the subtraction cannot overflow.
  if (balance < price) return false;
  write(k, balance - price);
  return true;
}

void declareAll() {
  std::vector<std::string> names;
  // The list is kept by hand: a new key that is to be written in play needs its entry here too.
  for (const IntKey* k : {&CurrentLevel,
                          &totalLevels,
                          &UnlockedLevels,
                          &Tutorial,
                          &SelectedMode,
                          &Cash,
                          &Diamond,
                          &SelectedBus,
                          &UnlockedTigers,
                          &UnlockedSkills,
                          &HealthAttribute,
                          &UpgradeHealthCash,
                          &DefenceAttribute,
                          &UpgradeDefenceCash,
                          &Defence,
                          &AttackAttribute,
                          &UpgradeAttackCash,
                          &Attack,
                          &PlayerLevel,
                          &HuntedAnimals,
                          &AnimalsKilled,
                          &RabbitsKilled,
                          &FoxKilled,
                          &DeerKilled,
                          &IbexKilled,
                          &BearKilled,
                          &PigKilled,
                          &Quality,
                          &Sound,
                          &Flag,
                          &NoAds,
                          &EverythingBought})
    names.emplace_back(k->name);
  for (const FloatKey* k : {&HealthGameplay, &Experience, &TotalExperience})
    names.emplace_back(k->name);
  for (const StringKey* k : {&Name, &LastChestOpen1}) names.emplace_back(k->name);
  // Animals count from 1 and skills from 0, as the key builders expect: Bus1Status to Bus5Status,
  // then SkillLocked1 to SkillLocked5.
  for (int n = 1; n <= 5; ++n) names.push_back(busStatusKey(n).name);
  for (int s = 0; s < 5; ++s) names.push_back(skillLockedKey(s).name);
  vel::declareProfileKeys(std::move(names));
}

BuiltIntKey busStatusKey(int n) {
  return {"Bus" + std::to_string(n) + "Status", 0};
}
BuiltIntKey skillLockedKey(int s) {
  return {"SkillLocked" + std::to_string(s + 1), 0};
}
// The number goes in as it is, unlike in skillLockedKey: skill 2 has SkillPrice2 but SkillLocked3.
BuiltIntKey skillPriceKey(int s, std::int32_t shopPrice) {
  return {"SkillPrice" + std::to_string(s), shopPrice};
}

}  // namespace keys

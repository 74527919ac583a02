/*
 * Shows which levels are open and starts the chosen one. Each activation reads the stored
 * "totalLevels", limits it to the valid range, resets the lock overlays and animates the newest
 * open level. A chosen level is written to the profile first, then two delayed calls bring the
 * interstitial and the gameplay scene while the loading panel is shown. UnlockAllLevels changes
 * the same stored count and updates the overlays through hideLocks.
 */
#include "game/frontend/level_selection_script.h"

#include <algorithm>
#include <string>

#include "game/profile/profile_keys.h"
#include "game/scene_names.h"
#include "platform/components/animator.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/time.h"

namespace {
constexpr std::int32_t kLevelCount = 15;
constexpr float kAdDelay = 0.1f;    // seconds from the choice to the interstitial
constexpr float kLoadDelay = 3.0f;  // seconds from the choice to the gameplay scene
}  // namespace

const vel::ClassBinding& LevelSelectionScript::bindings() {
  using L = LevelSelectionScript;
  // LevelButtonClicked schedules LoadAd and LoadLevel by these same strings, so a renamed
  // operation must be changed in both places.
  static const vel::ClassBinding table = vel::BindingBuilder<L>("LevelSelectionScript")
                                             .field("Levels", &L::Levels)
                                             .field("locks", &L::locks)
                                             .field("Loading", &L::Loading)
                                             .field("Unlocked", &L::Unlocked)
                                             .op("LevelButtonClicked", &L::LevelButtonClicked)
                                             .op("UnlockAllLevels", &L::UnlockAllLevels)
                                             .op("LoadAd", &L::LoadAd)
                                             .op("LoadLevel", &L::LoadLevel)
                                             .build();
  return table;
}

void LevelSelectionScript::onActivate() {
  if (keys::read(keys::UnlockedLevels) == 1)
    for (vel::GameObject* o : Unlocked) vel::hide(o);
  vel::time::setTimeScale(1);
  std::int32_t unlocked = keys::read(keys::totalLevels);
  if (unlocked < 1 || unlocked > kLevelCount) {
    // Only the display is corrected: a stored 0 shows 1 level and 20 shows 15, but the profile
    // keeps its value.
    const std::int32_t shown = std::clamp(unlocked, 1, kLevelCount);
    vel::logWarning("LevelSelectionScript: the stored \"totalLevels\" " + vel::decimal(unlocked) +
                    " is outside 1 to 15; the screen shows " + vel::decimal(shown) + " unlocked");
    unlocked = shown;
  }
  const std::size_t used = std::min<std::size_t>(locks.size(), kLevelCount);
  // Every lock is shown again before the open ones are hidden, because an earlier activation may
  // have hidden more. With 4 levels open, indices 0 to 3 end up hidden and the rest stay locked.
  for (std::size_t i = 0; i < used; ++i) vel::show(locks[i]);
  hideLocks(unlocked);
  vel::GameObject* newest = vel::elementAt(Levels, unlocked - 1, "LevelSelectionScript.Levels");
  if (newest == nullptr) return;
  if (auto* animation = newest->get<vel::Animator>())
    animation->setEnabled(true);
  else
    vel::logWarning("LevelSelectionScript: the level control " + newest->path() +
                    " has no Animator");
}

void LevelSelectionScript::hideLocks(std::int32_t n) {
  const std::size_t used = std::min<std::size_t>(locks.size(), kLevelCount);
  // A zero or negative n must become 0 before the cast, which would turn -1 into a huge count and
  // hide every lock. With 12 overlays and n = 15, only 12 are touched.
  const std::size_t count = n > 0 ? std::min<std::size_t>(used, static_cast<std::size_t>(n)) : 0;
  for (std::size_t i = 0; i < count; ++i) vel::hide(locks[i]);
}

void LevelSelectionScript::UnlockAllLevels() {
  keys::write(keys::totalLevels, kLevelCount);
  hideLocks(keys::read(keys::totalLevels));
  keys::write(keys::UnlockedLevels, 1);
  for (vel::GameObject* o : Unlocked) vel::hide(o);
}

void LevelSelectionScript::LevelButtonClicked(std::int32_t level) {
  // The medium rectangle is shown whatever "NoAds" says; nothing hides it afterwards.
  vel::ads().hideBanner();
  vel::ads().showTopMediumRectangle();
  // Stored before the scene change is scheduled, so the choice is already in the profile when the
  // gameplay scene loads.
  keys::write(keys::CurrentLevel, level);
  // Both delays count from the press, so the scene follows about 2.9 s after the interstitial.
  invokeAfter("LoadAd", kAdDelay);
  invokeAfter("LoadLevel", kLoadDelay);
  vel::show(Loading);
}

void LevelSelectionScript::LoadAd() {
  // Tested when the delayed call runs, not at the press; an ad that is not ready by then is
  // skipped.
  if (keys::read(keys::NoAds) == 0 && vel::ads().interstitialReady()) vel::ads().showInterstitial();
}

void LevelSelectionScript::LoadLevel() {
  vel::scene::load(scenes::Gameplay);
}

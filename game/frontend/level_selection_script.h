// The level selection screen of the menu: the lock display of the 15 levels, rebuilt from
// "totalLevels" on each activation, the start of a chosen level ("CurrentLevel" stored, the
// gameplay scene loaded 3 s later behind the loading panel and ads) and the unlock of all
// levels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"

class LevelSelectionScript : public vel::Component {
  VEL_COMPONENT(LevelSelectionScript)

 public:
  // Scene data.
  std::vector<vel::GameObject*> Levels;    // level n's control at n - 1, with an Animator
  std::vector<vel::GameObject*> locks;     // level n's lock overlay at n - 1
  vel::GameObject* Loading = nullptr;      // shown once a level is chosen
  std::vector<vel::GameObject*> Unlocked;  // hidden once all levels are unlocked

  void onActivate() override;
  void LevelButtonClicked(std::int32_t level);
  void UnlockAllLevels();
  void LoadAd();     // delayed call: an interstitial unless ads are off
  void LoadLevel();  // delayed call: loads "Tiger Scene"

 private:
  // Hides the first `n` of the first 15 lock overlays.
  void hideLocks(std::int32_t n);
};

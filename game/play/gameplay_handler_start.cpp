// Level start-up: the set-up of the stored level and the steps that lead to the briefing.
#include <cmath>

#include "game/play/gameplay_handler_helpers.h"
#include "game/play/gameplay_handler_levels.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "platform/components/audio_source.h"
#include "platform/components/camera.h"
#include "platform/components/image.h"
#include "platform/components/orbit_camera.h"
#include "platform/components/text.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace {

constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 15;

}  // namespace

// Hides entry s of skillunlocked for each skill whose key holds 1. It never shows an entry, so one
// that is already hidden stays hidden.
void GameplayHandlerScript::CheckForPowers() {
  for (int s = 0; s < 5; ++s) {
    if (keys::read(keys::skillLockedKey(s)) == 1)
      vel::hide(vel::elementAt(skillunlocked, s, "GameplayHandlerScript.skillunlocked"));
  }
}

// Order matters here: the level number is settled from the profile first, then the texts, pose,
// level object and kill target are picked by it, and the level's own set-up hook runs last.
void GameplayHandlerScript::GameStart() {
  CheckForPowers();
  CheckForPowers();  // the start-up repeats the test once; both passes set the same state

  Levels.clear();
  if (LevelsObject)
    Levels.assign(LevelsObject->children().begin(), LevelsObject->children().end());
  else
    vel::logWarning("GameplayHandlerScript.LevelsObject is not set");

  vel::time::setTimeScale(1);

  if (ManinCamera) {
    std::vector<float> distances(32, 0.0f);
    distances[6] = 50;
    distances[7] = 300;
    distances[8] = 300;
    distances[9] = 100;
    distances[10] = 100;
    distances[11] = 50;
    ManinCamera->setLayerCullDistances(distances);
  }

  // These writes go to the profile, so they must come before CurrentLevel is read below, and they
  // replace the player's stored mode and level.
  if (Testing) {
    keys::write(keys::SelectedMode, testMode);
    keys::write(keys::CurrentLevel, testLevel);
  }

  // The wild animals' movement step returns at once while this is false, so they take no steps
  // during the briefing.
  isGameStart = false;

  Cash = keys::read(keys::Cash);
  if (CashText) CashText->setText(vel::decimal(Cash));
  Diamond = keys::read(keys::Diamond);
  if (DiamondText) DiamondText->setText(vel::decimal(Diamond));

  health = currenthealth = keys::read(keys::HealthGameplay);

  Experience = keys::read(keys::Experience);
  const float total = keys::read(keys::TotalExperience);
  // TotalExperience reads as at least 1, so the division cannot meet zero; 250 of 1000 fills the
  // bar to 0.25.
  if (ExpereinceBar) ExpereinceBar->setFill(Experience / total);
  if (ExpereienceText)
    ExpereienceText->setText(vel::general(Experience) + " / " + vel::general(total));

  // A stored level outside the 15 levels (a damaged profile, or 16 after the last level when
  // the scene is entered again) is played as the nearest real level; the key is kept.
  const std::int32_t stored = keys::read(keys::CurrentLevel);
  curentLevel = stored;
  if (stored < kFirstLevel || stored > kLastLevel) {
    curentLevel = stored < kFirstLevel ? kFirstLevel : kLastLevel;
    vel::logWarning("stored CurrentLevel " + vel::decimal(stored) +
                    " is outside 1..15; playing level " + vel::decimal(curentLevel));
  }
  // Level numbers count from 1 and the scene lists from 0, hence n - 1 below: level 15 uses entry
  // 14. The rules pointer is dereferenced directly, so n must already be within 1..15.
  const int n = curentLevel;
  const gameplay::LevelRules& rules = *gameplay::levelRules(n);

  if (rules.cubText) {
    const std::string* opening =
        gameplay::entryAt(CubObjectives, n - 1, "GameplayHandlerScript.CubObjectives");
    if (opening && screenText) screenText->setText(*opening);
  }
  const std::string* objective =
      gameplay::entryAt(Objectives, n - 1, "GameplayHandlerScript.Objectives");
  if (objective && ObjectiveText) ObjectiveText->setText(*objective);

  vel::GameObject* pose = vel::elementAt(PlayerPos, n - 1, "GameplayHandlerScript.PlayerPos");
  if (Player && pose) {
    Player->setPosition(pose->position());
    Player->setRotation(pose->rotation());
  }

  // Runs after the player has been placed, since the yaw is taken from the new rotation.
  if (auto* orbit = vel::scene::find<vel::OrbitCamera>()) {
    float yaw = Player ? Player->rotation().euler().y : 0.0f;
    // fmod keeps the sign of its input, so a negative remainder needs one more turn: 450 becomes
    // 90, while -90 stays -90 and then becomes 270.
    yaw = std::fmod(yaw, 360.0f);
    if (yaw < 0) yaw += 360.0f;
    orbit->setHorizontalAxis(yaw);
  } else {
    vel::logWarning("no OrbitCamera in the scene to align with the player");
  }

  // A level with an opening screen schedules no briefing here; the others open the objective
  // dialog after their own delay.
  if (rules.openingScreen)
    startSequence(blacktext());
  else
    invokeAfter("activation", rules.briefingDelay);

  if (Player) {
    const float s = rules.playerScale;
    Player->setLocalScale({s, s, s});
  }

  CL = vel::elementAt(Levels, n - 1, "GameplayHandlerScript.Levels");
  vel::show(CL);

  AddHealth(0);
  AddStamina(100);

  vel::GameObject* targets = levelChild({1});
  // Counts direct children only; without a targets object the total is 0.
  LevelWiseTotalKillCount = targets ? static_cast<std::int32_t>(targets->childCount()) : 0;
  currentKillCount = 0;
  UpdateKillCount(0);

  currentBus = keys::read(keys::SelectedBus);

  if (keys::read(keys::Sound) == 0)
    vel::show(GPSound);
  else
    vel::hide(GPSound);

  vel::hide(GameplayButtons);

  if (rules.setUp) rules.setUp(stage());
}

vel::Sequence GameplayHandlerScript::blacktext() {
  vel::show(blackscreenText);
  co_await vel::waitSeconds(8);
  // The black screen stays until the skip control hides it.
}

void GameplayHandlerScript::activation() {
  vel::show(ObjectiveDialog);
}

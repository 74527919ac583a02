// The vital meters, the balances and the kill count with its completion rule.
#include <cmath>

#include "game/play/gameplay_handler_helpers.h"
#include "game/play/gameplay_handler_levels.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "platform/components/animal_controller.h"
#include "platform/components/animal_stats.h"
#include "platform/components/animator.h"
#include "platform/components/image.h"
#include "platform/components/text.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace {

// Health at or below which a bite does no damage and only fails the level.
constexpr float kHealthFloor = 7;
constexpr float kMaxStamina = 100;

// The "00" form: at least two digits, the sign in front (-1 -> "-01").
template <std::size_t N>
void appendTwoDigits(vel::FixedText<N>& out, std::int64_t v) {
  if (v < 0) {
    out << "-";
    v = -v;
  }
  if (v < 10) out << "0";
  out << v;
}

}  // namespace

void GameplayHandlerScript::showHealth() {
  if (HealthBar) HealthBar->setFill(currenthealth / health);
  if (HealthText) HealthText->setText(vel::general(currenthealth) + " / " + vel::general(health));
}

void GameplayHandlerScript::DamageCall(float h) {
  if (currenthealth > kHealthFloor) {
    currenthealth -= h;
    if (Player) {
      if (auto* stats = Player->get<vel::AnimalStats>())
        stats->changeStat(1, -h);
      else
        vel::logWarning("no AnimalStats on " + Player->path());
    }
    showHealth();
    vel::show(DamageEffect);
    if (AttackingAnimal == "Bear") gameplay::play(BearAttackSound);
    if (AttackingAnimal == "Deer") gameplay::play(DeerAttackSound);
    if (AttackingAnimal == "Fox") gameplay::play(FoxAttackSound);
    if (AttackingAnimal == "Pig") gameplay::play(PigAttackSound);
    invokeAfter("DamageEffectCall", 0.3f);
    if (currenthealth < 2) {
      noteFailReason(FailReason::HealthRanOut);
      invokeAfter("GameFail", 1);
    }
  } else {
    noteFailReason(FailReason::HealthRanOut);
    invokeAfter("GameFail", 1);
  }
}

void GameplayHandlerScript::DamageEffectCall() {
  vel::hide(DamageEffect);
}

void GameplayHandlerScript::AddHealth(float /*h*/) {
  // Serves as the health display refresh: the amount is deliberately not applied.
  if (currenthealth > 100) currenthealth = 100;
  showHealth();
}

void GameplayHandlerScript::AddStamina(float s) {
  stamina = std::fmin(stamina + s, kMaxStamina);
  if (StaminaBar) StaminaBar->setFill(stamina / kMaxStamina);
  if (StaminaText) StaminaText->setText(vel::general(stamina) + " / 100");
}

void GameplayHandlerScript::AddExperience(float h) {
  const float total = keys::read(keys::TotalExperience);
  const float stored = keys::read(keys::Experience);
  if (stored >= total) {
    keys::add(keys::PlayerLevel, 1);
    Experience = 0;  // the amount of the levelling kill is dropped
  } else {
    Experience = stored + h;
  }
  if (ExpereinceBar) ExpereinceBar->setFill(Experience / total);
  if (ExpereienceText)
    ExpereienceText->setText(vel::general(Experience) + " / " + vel::general(total));
  keys::write(keys::Experience, Experience);
}

void GameplayHandlerScript::AddCash(std::int32_t Val) {
  // Shown at once, as the diamonds are: a kill's or the level's reward is seen on the HUD.
  Cash = keys::add(keys::Cash, Val);
  if (CashText) CashText->setText(vel::decimal(Cash));
}

void GameplayHandlerScript::AddDiamond(std::int32_t Val) {
  Diamond = keys::add(keys::Diamond, Val);
  if (DiamondText) DiamondText->setText(vel::decimal(Diamond));
}

void GameplayHandlerScript::UpdateKillCount(std::int32_t val) {
  currentKillCount += val;
  if (TargetCount)
    TargetCount->setText(vel::decimal(currentKillCount) + " / " +
                         vel::decimal(LevelWiseTotalKillCount));
  if (currentKillCount != LevelWiseTotalKillCount) return;
  // The level's own step; without a level set up the count completes as most levels do.
  if (const auto* rules = gameplay::levelRules(curentLevel)) {
    if (rules->targetReached) rules->targetReached(stage());
  } else {
    invokeAfter("Comp", 2);
  }
}

void GameplayHandlerScript::DisplayTime(float timeToDisplay) {
  // A timer from scene data may be absurd (1e30, infinite, not a number): keep the conversion
  // to whole minutes defined.
  constexpr float kLongest = 1e9f;
  float t = timeToDisplay + 1;
  if (!(t > -kLongest)) t = t != t ? 0 : -kLongest;
  if (t > kLongest) t = kLongest;
  const auto minutes = vel::saturatingCast<std::int64_t>(std::floor(t / 60));
  const auto seconds = vel::saturatingCast<std::int64_t>(std::floor(std::fmod(t, 60.0f)));
  if (timeText == nullptr) return;
  // Built on the stack: this runs every frame while the timer counts.
  vel::FixedText<48> line;
  appendTwoDigits(line, minutes);
  line << ":";
  appendTwoDigits(line, seconds);
  timeText->setText(line.view());
}

void GameplayHandlerScript::verticalspeed() {
  if (Player == nullptr) return;
  auto* animator = Player->get<vel::Animator>();
  auto* controller = Player->get<vel::AnimalController>();
  if (animator == nullptr || controller == nullptr) {
    vel::logWarning("verticalspeed needs an Animator and an AnimalController on " + Player->path());
    return;
  }
  if (animator->getFloat("Vertical") >= 1.8f)
    controller->speedUp();
  else
    controller->speedDown();
}

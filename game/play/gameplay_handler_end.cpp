// The end of a level (completion and failure), the in-level dialogs, the rewarded video and
// the skill effects.
#include "game/play/gameplay_handler_helpers.h"
#include "game/play/gameplay_handler_levels.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/scene_names.h"
#include "platform/components/text.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/time.h"

namespace {

// Completing level 15 stores 16, a number for which levelRules gives nullptr and NextBtnClicked
// opens the main menu.
constexpr int kLastLevel = 15;

// An unset text is skipped, so a missing label costs only the display, not the reward behind it.
void setText(vel::Text* t, std::int32_t v) {
  if (t) t->setText(vel::decimal(v));
}

}  // namespace

void GameplayHandlerScript::Comp() {
  if (outcome_ == Outcome::Failed) {
    vel::logWarning("Comp ignored: the level has already failed");
    return;
  }
  if (outcome_ == Outcome::Completed) {
    // A later completion path must not replay the closing touches over the complete dialog.
    vel::logWarning("Comp ignored: the level is already complete");
    return;
  }
  if (outcome_ == Outcome::Open) outcome_ = Outcome::Completing;
  endLevel();

  // The level's closing touches; levels without any wait a second before Final.
  float finalDelay = 1;
  if (const auto* rules = gameplay::levelRules(curentLevel)) {
    if (rules->closing) rules->closing(stage());
    finalDelay = rules->closingDelay;
  }
  invokeAfter("Final", finalDelay);
  gameplay::play(CompleteSound);
}

void GameplayHandlerScript::Final() {
  if (outcome_ == Outcome::Failed) {
    vel::logWarning("Final ignored: the level has already failed");
    return;
  }
  if (outcome_ == Outcome::Completed) {
    vel::logWarning("Final ignored: the level is already complete");
    return;
  }
  if (outcome_ == Outcome::Open) outcome_ = Outcome::Completing;
  endLevel();
  invokeAfter("GameComplete", 1);
}

void GameplayHandlerScript::GameComplete() {
  if (outcome_ == Outcome::Failed) {
    vel::logWarning("GameComplete ignored: the level has already failed");
    return;
  }
  if (outcome_ == Outcome::Completed) {
    // A second completion path (kills and the goal, say) must not unlock or pay twice.
    vel::logWarning("GameComplete ignored: the level is already complete");
    return;
  }
  outcome_ = Outcome::Completed;
  endLevel();

  vel::show(CompleteDialog);
  isGameStart = false;

  curentLevel = keys::read(keys::CurrentLevel);
  totalLevels = keys::read(keys::totalLevels);
  if (curentLevel <= kLastLevel) {
    ++curentLevel;
    if (totalLevels < kLastLevel) ++totalLevels;
    keys::write(keys::CurrentLevel, curentLevel);
    keys::write(keys::totalLevels, totalLevels);
  }

  staminareward = vel::randomRange(100, 200);
  setText(StaminaRewardText, staminareward);
  coinsreward = vel::randomRange(100, 200);
  setText(CoinsRewardText, coinsreward);
  Killsreward = vel::randomRange(30, 60) * currentKillCount;
  setText(KilsRewardText, Killsreward);
  totalreward = staminareward + coinsreward + Killsreward;
  setText(TotalRewardText, totalreward);

  AddCash(totalreward);
  Adcall();
  invokeAfter("nextbtnTrue", 4);

  vel::FixedText<48> name;  // on the stack: the level's end allocates nothing
  name << "Level Complete " << currentLevelGA;
  vel::progressionAnalytics().record(vel::Progression::Complete, name.view());
  vel::eventAnalytics().record(name.view());
}

void GameplayHandlerScript::GameFail() {
  if (outcome_ == Outcome::Completing || outcome_ == Outcome::Completed) {
    vel::logWarning("GameFail ignored: the level's completion has begun");
    return;
  }
  if (outcome_ == Outcome::Failed) {
    // Several bites at low health each request a failure; the level fails once.
    vel::log("GameFail ignored: the level has already failed");
    return;
  }
  outcome_ = Outcome::Failed;
  endLevel();

  vel::show(FailDialog);
  tellFailReason();
  isGameStart = false;
  gameplay::play(FailSound);
  Adcall();
  vel::FixedText<48> name;  // on the stack: the level's end allocates nothing
  name << "Level Fail " << currentLevelGA;
  vel::progressionAnalytics().record(vel::Progression::Fail, name.view());
  vel::eventAnalytics().record(name.view());
}

void GameplayHandlerScript::endLevel() {
  // The level is decided: its timer stops where it stands, so it cannot run out behind the
  // dialog and request a failure of a level already won or lost.
  timerIsRunning = false;
}

void GameplayHandlerScript::FinalFail() {
  GameFail();
}

void GameplayHandlerScript::nextbtnTrue() {
  vel::show(NextBtn);
}

// An interstitial that is not ready is skipped without a retry; play does not wait for it.
void GameplayHandlerScript::Adcall() {
  if (keys::read(keys::NoAds) == 0 && vel::ads().interstitialReady()) vel::ads().showInterstitial();
}

// The zero time scale lasts until Resume, Restart or Home sets it back to 1; onStart does so as
// well.
void GameplayHandlerScript::PauseBtnClicked() {
  vel::time::setTimeScale(0);
  vel::show(PauseDialog);
  Adcall();
}

void GameplayHandlerScript::ResumeBtnClicked() {
  vel::time::setTimeScale(1);
  vel::hide(PauseDialog);
}

void GameplayHandlerScript::RestartBtnClicked() {
  vel::time::setTimeScale(1);
  if (totalLevels >= kLastLevel)
    vel::scene::load(scenes::Menu);
  else
    vel::scene::reload();
}

void GameplayHandlerScript::NextBtnClicked() {
  curentLevel = keys::read(keys::CurrentLevel);
  if (curentLevel > kLastLevel)
    vel::scene::load(scenes::Menu);
  else
    vel::scene::reload();
}

void GameplayHandlerScript::HomeBtnClicked() {
  vel::time::setTimeScale(1);
  vel::scene::load(scenes::Menu);
}

void GameplayHandlerScript::VideoButtonClicked() {
  if (rewardDoubled_) {
    vel::log("the reward is already doubled; no second video");
    return;
  }
  if (!vel::ads().rewardedReady()) return;
  // The video may close after this scene is gone; the token tells the handler so.
  std::weak_ptr<int> alive = lifeToken_;
  vel::ads().showRewarded([this, alive](bool watched) {
    if (alive.expired()) {
      vel::log("rewarded video closed after the level was left; no reward");
      return;
    }
    CompleteMethod(watched);
  });
}

void GameplayHandlerScript::CompleteMethod(bool completed) {
  if (!completed) return;
  // Once per completion: a second video (the control pressed again before the first closed)
  // pays nothing more.
  if (outcome_ != Outcome::Completed || rewardDoubled_) {
    vel::log("rewarded video watched, but there is no reward left to double");
    return;
  }
  rewardDoubled_ = true;
  setText(TotalRewardText, 2 * totalreward);
  AddCash(totalreward);
}

void GameplayHandlerScript::EverythingBought() {
  keys::write(keys::NoAds, 1);
  vel::ads().hideBanner();
  keys::write(keys::EverythingBought, 1);
}

// The number travels in skNo because the delayed call is made by name without arguments.
void GameplayHandlerScript::SkillBtnClicked(std::int32_t Skillno) {
  skNo = Skillno;
  invokeAfter("EnabledParticals", 0);
}

void GameplayHandlerScript::EnabledParticals() {
  if (Player == nullptr) return;
  vel::show(vel::childAt(Player, {7}));
  gameplay::enableController(Player, false);
  // Skill 2 shows child 3 of the player; child 7 shows for every skill.
  vel::show(vel::childAt(Player, {skNo + 1}));
  invokeAfter("DisabledParticals", 2);
}

// Ends the two-second hold on the player's controller that EnabledParticals began.
void GameplayHandlerScript::DisabledParticals() {
  if (Player == nullptr) return;
  vel::hide(vel::childAt(Player, {7}));
  gameplay::enableController(Player, true);
}

void GameplayHandlerScript::skillbuyfirst() {
  if (NotEnoughText) {
    vel::GameObject& notice =
        vel::scene::copy(*NotEnoughText, NotEnoughText->position(), NotEnoughText->rotation(), Can);
    // Activated explicitly, so NotEnoughText itself can stay inactive in the scene as a template.
    notice.setActive(true);
  } else {
    vel::logWarning("GameplayHandlerScript.NotEnoughText is not set");
  }
  invokeAfter("skilldialogactive", 1);
}

void GameplayHandlerScript::skilldialogactive() {
  vel::show(skilldialoge);
}

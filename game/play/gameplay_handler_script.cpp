/*
 * Binds the level controller's fields, operations and sequences to the names used by scene data
 * and delayed calls, starts the level, and turns what the animals report into sounds, rewards and
 * counted kills. On start, control goes either through GameStart, which sets up the stored level,
 * or to the cut-scene sequence started by name from the binding table; both paths then meet in
 * levelStartSetup, which relies on the level number GameStart leaves behind. During play the
 * animals call in through the LevelEvents overrides, and the last kill of the target leads from
 * killed into the completion flow. The level object CL and the counters are shared with the level
 * steps through stage().
 */
#include "game/play/gameplay_handler_script.h"

#include "game/play/gameplay_handler_helpers.h"
#include "game/play/gameplay_handler_levels.h"
#include "game/profile/profile_keys.h"
#include "platform/binding.h"
#include "platform/components/audio_source.h"
#include "platform/components/camera.h"
#include "platform/components/controller_event.h"
#include "platform/components/image.h"
#include "platform/components/text.h"
#include "platform/format.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/time.h"

using G = GameplayHandlerScript;

// The quoted names are a contract with the scene data and with calls such as invokeAfter("Comp",
// 4) in level1, so a C++ member may be renamed but its string has to stay. A new method that is to
// be called by name needs an .op entry here, and a coroutine a .sequence entry, as cuttutu has for
// startSequence.
const vel::ClassBinding& GameplayHandlerScript::bindings() {
  // A function-local static is built on the first call and reused afterwards, so the reference
  // returned below stays valid for later callers.
  static const vel::ClassBinding table =
      vel::BindingBuilder<G>("GameplayHandlerScript")
          // Start-up
          .field("Player", &G::Player)
          .field("Testing", &G::Testing)
          .field("testLevel", &G::testLevel)
          .field("testMode", &G::testMode)
          .field("GameplayUI", &G::GameplayUI)
          .field("TutorialUI", &G::TutorialUI)
          .field("GameplayButtons", &G::GameplayButtons)
          .field("skillunlocked", &G::skillunlocked)
          .field("Objectives", &G::Objectives)
          .field("CubObjectives", &G::CubObjectives)
          .field("screenText", &G::screenText)
          .field("ObjectiveText", &G::ObjectiveText)
          .field("blackscreenText", &G::blackscreenText)
          .field("ObjectiveDialog", &G::ObjectiveDialog)
          .field("CashText", &G::CashText)
          .field("DiamondText", &G::DiamondText)
          .field("LevelsObject", &G::LevelsObject)
          .field("Levels", &G::Levels)
          .field("PlayerPos", &G::PlayerPos)
          .field("ManinCamera", &G::ManinCamera)
          .field("GPSound", &G::GPSound)
          .field("Cave", &G::Cave)
          .field("light", &G::light)
          .field("SprintBTN", &G::SprintBTN)
          .field("Tigers9", &G::Tigers9)
          .field("ibex", &G::ibex)
          // Level state
          .field("CL", &G::CL)
          .field("curentLevel", &G::curentLevel)
          .field("currentBus", &G::currentBus)
          .field("currentLevelGA", &G::currentLevelGA)
          .field("isGameStart", &G::isGameStart)
          .field("timerIsRunning", &G::timerIsRunning)
          .field("tuto", &G::tuto)
          .field("timeRemaining", &G::timeRemaining)
          // Meters, balances, kill count
          .field("health", &G::health)
          .field("currenthealth", &G::currenthealth)
          .field("stamina", &G::stamina)
          .field("Experience", &G::Experience)
          .field("Cash", &G::Cash)
          .field("Diamond", &G::Diamond)
          .field("LevelWiseTotalKillCount", &G::LevelWiseTotalKillCount)
          .field("currentKillCount", &G::currentKillCount)
          .field("AttackingAnimal", &G::AttackingAnimal)
          .field("HealthBar", &G::HealthBar)
          .field("StaminaBar", &G::StaminaBar)
          .field("ExpereinceBar", &G::ExpereinceBar)
          .field("HealthText", &G::HealthText)
          .field("StaminaText", &G::StaminaText)
          .field("ExpereienceText", &G::ExpereienceText)
          .field("TargetCount", &G::TargetCount)
          .field("timeText", &G::timeText)
          .field("DamageEffect", &G::DamageEffect)
          .field("BearAttackSound", &G::BearAttackSound)
          .field("DeerAttackSound", &G::DeerAttackSound)
          .field("FoxAttackSound", &G::FoxAttackSound)
          .field("PigAttackSound", &G::PigAttackSound)
          // End flow and dialogs
          .field("PauseDialog", &G::PauseDialog)
          .field("CompleteDialog", &G::CompleteDialog)
          .field("FailDialog", &G::FailDialog)
          .field("FailReasonText", &G::FailReasonText)
          .field("PauseObjectiveText", &G::PauseObjectiveText)
          .field("NextBtn", &G::NextBtn)
          .field("CoinsRewardText", &G::CoinsRewardText)
          .field("StaminaRewardText", &G::StaminaRewardText)
          .field("KilsRewardText", &G::KilsRewardText)
          .field("TotalRewardText", &G::TotalRewardText)
          .field("coinsreward", &G::coinsreward)
          .field("staminareward", &G::staminareward)
          .field("Killsreward", &G::Killsreward)
          .field("totalreward", &G::totalreward)
          .field("CompleteSound", &G::CompleteSound)
          .field("FailSound", &G::FailSound)
          .field("totalLevels", &G::totalLevels)
          .field("skNo", &G::skNo)
          .field("NotEnoughText", &G::NotEnoughText)
          .field("Can", &G::Can)
          .field("skilldialoge", &G::skilldialoge)
          // Briefing
          .field("cam1", &G::cam1)
          .field("cam2", &G::cam2)
          .field("tigers", &G::tigers)
          .field("level3tiger", &G::level3tiger)
          .field("Tiger4", &G::Tiger4)
          // Scripted level events
          .field("blackscreen", &G::blackscreen)
          .field("race", &G::race)
          .field("raceAnnouncement", &G::raceAnnouncement)
          .field("magicbuttons", &G::magicbuttons)
          .field("cutscenetuto", &G::cutscenetuto)
          .field("tigertuto", &G::tigertuto)
          // Player contacts, wild animals, race
          .field("InsGhost", &G::InsGhost)
          .field("obj3", &G::obj3)
          .field("FailSplash", &G::FailSplash)
          .field("CoinSound", &G::CoinSound)
          .field("AngrySound", &G::AngrySound)
          .field("PigDieSound", &G::PigDieSound)
          .field("FoxDieSound", &G::FoxDieSound)
          .field("DeerDieSound", &G::DeerDieSound)
          .field("BearDieSound", &G::BearDieSound)
          // Operations reached by name (delayed calls, controls, animation events)
          .op("GameStart", &G::GameStart)
          .op("CheckForPowers", &G::CheckForPowers)
          .op("activation", &G::activation)
          .op("DamageCall", &G::DamageCall)
          .op("DamageEffectCall", &G::DamageEffectCall)
          .op("AddHealth", &G::AddHealth)
          .op("AddStamina", &G::AddStamina)
          .op("AddExperience", &G::AddExperience)
          .op("AddCash", &G::AddCash)
          .op("AddDiamond", &G::AddDiamond)
          .op("UpdateKillCount", &G::UpdateKillCount)
          .op("DisplayTime", &G::DisplayTime)
          .op("verticalspeed", &G::verticalspeed)
          .op("Comp", &G::Comp)
          .op("Final", &G::Final)
          .op("GameComplete", &G::GameComplete)
          .op("GameFail", &G::GameFail)
          .op("FinalFail", &G::FinalFail)
          .op("nextbtnTrue", &G::nextbtnTrue)
          .op("Adcall", &G::Adcall)
          .op("PauseBtnClicked", &G::PauseBtnClicked)
          .op("ResumeBtnClicked", &G::ResumeBtnClicked)
          .op("RestartBtnClicked", &G::RestartBtnClicked)
          .op("NextBtnClicked", &G::NextBtnClicked)
          .op("HomeBtnClicked", &G::HomeBtnClicked)
          .op("VideoButtonClicked", &G::VideoButtonClicked)
          .op("CompleteMethod", &G::CompleteMethod)
          .op("EverythingBought", &G::EverythingBought)
          .op("SkillBtnClicked", &G::SkillBtnClicked)
          .op("EnabledParticals", &G::EnabledParticals)
          .op("DisabledParticals", &G::DisabledParticals)
          .op("skillbuyfirst", &G::skillbuyfirst)
          .op("skilldialogactive", &G::skilldialogactive)
          .op("ObjectiveOkBtnClicked", &G::ObjectiveOkBtnClicked)
          .op("skip", &G::skip)
          .op("hideRaceAnnouncement", &G::hideRaceAnnouncement)
          .op("level1", &G::level1)
          .op("blcakofF", &G::blcakofF)
          .op("level4", &G::level4)
          .op("level15", &G::level15)
          .op("nine", &G::nine)
          .op("tiger1", &G::tiger1)
          .op("tiger2", &G::tiger2)
          .op("tiger3", &G::tiger3)
          .op("CP", &G::CP)
          .sequence("blacktext", &G::blacktext)
          .sequence("cuttutu", &G::cuttutu)
          .build();
  return table;
}

// Each number in the path goes one generation deeper, so {4} means child 4 of the level root. CL
// is still null during the first-run cut-scene, so a caller has to expect nullptr.
vel::GameObject* GameplayHandlerScript::levelChild(std::initializer_list<int> path) const {
  return gameplay::childOfLevel(CL, path);
}

// Returns a new LevelStage by value at each call instead of keeping one. The header only
// forward-declares the type, so code calling this needs gameplay_handler_levels.h as well.
gameplay::LevelStage GameplayHandlerScript::stage() {
  // The braced list is matched by position. Its first six entries are all GameObject pointers and
  // the last four all vectors of them, so two swapped neighbours of the same type would still
  // compile and hand a level step the wrong objects.
  return gameplay::LevelStage(
      *this, CL,
      {Player, GameplayButtons, race, level3tiger, Cave, light, tigers, Tiger4, Tigers9, ibex},
      currentKillCount, level15Requested_);
}

// Asking for the table through the base type gives the controller's own table. Its entries are
// built for GameplayHandlerScript, so the object they are applied to must be one.
const vel::ClassBinding& LevelEvents::bindings() {
  return GameplayHandlerScript::bindings();
}

// Records who is biting and does no damage itself; that comes through bitten, which calls
// DamageCall. The text is copied into the string, so the caller's view need only last for the
// call.
void GameplayHandlerScript::attackedBy(std::string_view kind) {
  // Repeated bites by the same kind skip the assignment: three reports of "Bear" in a row write
  // the string once.
  if (AttackingAnimal != kind) AttackingAnimal = kind;
}

// Pays the fixed reward for one kill but does not count it; counting is left to killed, so calling
// this alone brings the level no nearer to its target.
void GameplayHandlerScript::rewardKill() {
  AddHealth(0);  // refreshes the health display only
  // Stamina is capped at 100, so at 98 this kill adds 2, not 5.
  AddStamina(5);
  AddExperience(50);
  AddCash(50);
  AddDiamond(2);
}

// The switch lists each cry without a default, which lets a compiler warn when a new DeathCry
// value is not handled here.
void GameplayHandlerScript::killed(DeathCry cry) {
  vel::AudioSource* sound = nullptr;
  switch (cry) {
    case DeathCry::None:
      break;
    case DeathCry::Pig:
      sound = PigDieSound;
      break;
    case DeathCry::Fox:
      sound = FoxDieSound;
      break;
    case DeathCry::Deer:
      sound = DeerDieSound;
      break;
    case DeathCry::Bear:
      sound = BearDieSound;
      break;
  }
  // Null covers both DeathCry::None and a sound not set in the scene; either way the kill below
  // still counts.
  if (sound != nullptr) sound->play();
  // Completion starts when the count equals the target, so with a target of 5 and a count of 4
  // this call begins it. Counting one at a time means the count cannot jump past the target here.
  UpdateKillCount(1);
}

void GameplayHandlerScript::animalRemoved() {
  if (AngrySound != nullptr) AngrySound->stop();
}

// The order matters: the time scale and the tutorial flag are reset before either path begins, and
// the shared set-up comes last.
void GameplayHandlerScript::onStart() {
  // The animals read this through tutorialWalks(); cuttutu sets it to true only after its first 11
  // seconds of waiting.
  tuto = false;
  // The waits in cuttutu count scaled time, so a scale still at 0 would hold the cut-scene at its
  // first wait.
  vel::time::setTimeScale(1);

  if (keys::read(keys::NoAds) == 0) vel::ads().showTopBanner();

  if (keys::read(keys::Tutorial) != 0) {
    vel::show(GameplayUI);
    vel::hide(TutorialUI);
    GameStart();
  } else {
    // The first-run cut-scene and tutorial take over; no level is set up.
    startSequence("cuttutu");
  }
  // Runs on both paths and must follow GameStart, because the time limit and the pause dialog's
  // objective are looked up by curentLevel. After the cut-scene path curentLevel has not been set
  // by GameStart, and both lookups allow for there being no rules.
  levelStartSetup();
}

void GameplayHandlerScript::levelStartSetup() {
  // These are bound fields, so the scene could give them starting values; the level's reward sums
  // have to begin at zero.
  coinsreward = staminareward = Killsreward = totalreward = 0;

  // A level without rules, or with a limit of 0, keeps the timeRemaining it already has, 150
  // unless the scene sets another; level 10 gets 180.
  if (const auto* rules = gameplay::levelRules(curentLevel); rules && rules->timeLimit > 0)
    timeRemaining = rules->timeLimit;

  if (SprintBTN) SprintBTN->raise(true);
  prepareNotices();

  // Read from the profile, not taken from curentLevel, which GameStart holds to 1..15: a stored 20
  // is played as level 15 but recorded as 20.
  currentLevelGA = keys::read(keys::CurrentLevel);
  // The longer prefix has 12 characters and a 32-bit number at most 11, so 23 of the 48 are
  // enough.
  vel::FixedText<48> progression, event;  // on the stack: starting allocates nothing
  // The two names differ by a space: level 3 is recorded as "Level Start 3" in the progression and
  // "Level Start3" as an event. Sharing one text would change a name already used in the reports.
  progression << "Level Start " << currentLevelGA;
  event << "Level Start" << currentLevelGA;
  vel::progressionAnalytics().record(vel::Progression::Start, progression.view());
  vel::eventAnalytics().record(event.view());
}

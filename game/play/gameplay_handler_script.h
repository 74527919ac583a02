// The level controller of the gameplay scene: one per scene. It sets up the stored level on
// start, owns the heads-up meters, balances and kill count, runs the level timer and the
// per-level watchers every frame, stages completion and failure with their dialogs, rewards,
// ads and analytics, and carries the level-scripting operations reached by name.
//
// Field names are the scene data's names and are bound by name (misspellings included).
// Operations reached through delayed calls, controls and animation events keep their exact
// names in the binding table ("activation", "Comp", "Final", "GameComplete", "GameFail", ...).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/play/level_events.h"
#include "platform/sequence.h"

namespace vel {
class AudioSource;
class Camera;
class ControllerEvent;
class Image;
class Text;
}  // namespace vel

namespace gameplay {
class LevelStage;
}

// The level the animals see (LevelEvents: `Move`, `isGameStart` and what they tell it).
class GameplayHandlerScript : public LevelEvents {
  VEL_COMPONENT(GameplayHandlerScript)

 public:
  // The wild animals' per-frame movement step (subscribed to `Move`): no arguments, no result.
  using AiMove = vel::Delegate;

  // --- Start-up (scene data unless noted) ---
  vel::GameObject* Player = nullptr;  // the player's animal
  bool Testing = false;               // test mode: stores testLevel and testMode first
  std::int32_t testLevel = 0;
  std::int32_t testMode = 0;
  vel::GameObject* GameplayUI = nullptr;
  vel::GameObject* TutorialUI = nullptr;
  vel::GameObject* GameplayButtons = nullptr;   // play controls, shown on the briefing's OK
  std::vector<vel::GameObject*> skillunlocked;  // lock overlay of skill s at entry s
  std::vector<std::string> Objectives;          // objective of level n at entry n-1
  std::vector<std::string> CubObjectives;       // opening text of level n (1..5) at n-1
  vel::Text* screenText = nullptr;
  vel::Text* ObjectiveText = nullptr;
  vel::GameObject* blackscreenText = nullptr;  // opening black screen of levels 1 to 4
  vel::GameObject* ObjectiveDialog = nullptr;  // the briefing dialog
  vel::Text* CashText = nullptr;
  vel::Text* DiamondText = nullptr;
  vel::GameObject* LevelsObject = nullptr;    // child i is the root of level i+1
  std::vector<vel::GameObject*> Levels;       // gathered from LevelsObject at start
  std::vector<vel::GameObject*> PlayerPos;    // start pose of level n at entry n-1
  vel::Camera* ManinCamera = nullptr;         // gets the per-layer culling distances
  vel::AudioSource* GPSound = nullptr;        // its object is shown only with sound on
  vel::GameObject* Cave = nullptr;            // hidden in level 6
  vel::GameObject* light = nullptr;           // hidden in level 10
  vel::ControllerEvent* SprintBTN = nullptr;  // raised with true on start
  std::vector<vel::GameObject*> Tigers9;      // level 9's three tigers
  std::vector<vel::GameObject*> ibex;         // level 9's ibex; entry i hunted by Tigers9[i]

  // --- Level state (set by the code) ---
  vel::GameObject* CL = nullptr;  // the level object: root of the level being played
  std::int32_t curentLevel = 0;   // 1..15 once GameStart ran, 0 before
  std::int32_t currentBus = 0;
  std::int32_t currentLevelGA = 0;  // level number used in analytics names
  // isGameStart (LevelEvents): play runs, set by the briefing's OK and cleared at the end.
  bool timerIsRunning = false;  // the level timer counts
  bool tuto = false;            // the first-run cut-scene's tiger walks
  float timeRemaining = 150;    // seconds on the level timer (180 in level 10)

  // --- Meters, balances, kill count ---
  float health = 0;         // health capacity
  float currenthealth = 0;  // may fall below 0
  float stamina = 0;        // 0..100
  float Experience = 0;     // toward the next player level
  std::int32_t Cash = 0;
  std::int32_t Diamond = 0;
  std::int32_t LevelWiseTotalKillCount = 0;  // the level's kill target
  std::int32_t currentKillCount = 0;
  std::string AttackingAnimal;  // kind of the biting animal ("Bear", "Deer", ...)
  vel::Image* HealthBar = nullptr;
  vel::Image* StaminaBar = nullptr;
  vel::Image* ExpereinceBar = nullptr;
  vel::Text* HealthText = nullptr;
  vel::Text* StaminaText = nullptr;
  vel::Text* ExpereienceText = nullptr;
  vel::Text* TargetCount = nullptr;
  vel::Text* timeText = nullptr;
  vel::GameObject* DamageEffect = nullptr;  // shown for 0.3 s after a hit
  vel::AudioSource* BearAttackSound = nullptr;
  vel::AudioSource* DeerAttackSound = nullptr;
  vel::AudioSource* FoxAttackSound = nullptr;
  vel::AudioSource* PigAttackSound = nullptr;

  // --- End flow and in-level dialogs ---
  vel::GameObject* PauseDialog = nullptr;
  vel::GameObject* CompleteDialog = nullptr;
  vel::GameObject* FailDialog = nullptr;
  vel::Text* FailReasonText = nullptr;      // the fail dialog's line saying why
  vel::Text* PauseObjectiveText = nullptr;  // the pause dialog's reminder of the objective
  vel::GameObject* NextBtn = nullptr;       // shown 4 s after completion
  vel::Text* CoinsRewardText = nullptr;
  vel::Text* StaminaRewardText = nullptr;
  vel::Text* KilsRewardText = nullptr;
  vel::Text* TotalRewardText = nullptr;
  std::int32_t coinsreward = 0;
  std::int32_t staminareward = 0;
  std::int32_t Killsreward = 0;
  std::int32_t totalreward = 0;
  vel::AudioSource* CompleteSound = nullptr;
  vel::AudioSource* FailSound = nullptr;
  std::int32_t totalLevels = 0;              // 0 until a completion ran in this scene
  std::int32_t skNo = 0;                     // skill whose effect is shown
  vel::GameObject* NotEnoughText = nullptr;  // notice template copied under Can
  vel::GameObject* Can = nullptr;
  vel::GameObject* skilldialoge = nullptr;

  // --- Briefing ---
  vel::GameObject* cam1 = nullptr;       // camera set-up of level 4 and later
  vel::GameObject* cam2 = nullptr;       // camera set-up of levels 1 to 3
  std::vector<vel::GameObject*> tigers;  // level 2's allied tigers
  vel::GameObject* level3tiger = nullptr;
  std::vector<vel::GameObject*> Tiger4;  // level 4's allied tigers

  // --- Scripted level events ---
  vel::GameObject* blackscreen = nullptr;
  vel::GameObject* race = nullptr;              // extra opening object of level 3
  vel::GameObject* raceAnnouncement = nullptr;  // level 3's "this is a race" line, shown a while
  vel::GameObject* magicbuttons = nullptr;
  vel::GameObject* cutscenetuto = nullptr;
  vel::GameObject* tigertuto = nullptr;

  // --- Used by the player's contacts, the wild animals and the race ---
  vel::GameObject* InsGhost = nullptr;  // prey item copied where a level-11 animal dies
  vel::GameObject* obj3 = nullptr;
  vel::GameObject* FailSplash = nullptr;
  vel::AudioSource* CoinSound = nullptr;
  vel::AudioSource* AngrySound = nullptr;
  vel::AudioSource* PigDieSound = nullptr;
  vel::AudioSource* FoxDieSound = nullptr;
  vel::AudioSource* DeerDieSound = nullptr;
  vel::AudioSource* BearDieSound = nullptr;

  // --- What the animals tell the level (LevelEvents) ---
  vel::GameObject* player() const override { return Player; }
  bool tutorialWalks() const override { return tuto; }
  void attackedBy(std::string_view kind) override;  // becomes AttackingAnimal
  void bitten(float damage) override { DamageCall(damage); }
  void rewardKill() override;          // health shown again, stamina, experience, cash, diamonds
  void killed(DeathCry cry) override;  // the cry's die sound, then one kill counted
  vel::GameObject* preyToLeave() const override { return InsGhost; }
  void animalRemoved() override;  // AngrySound stops

  // --- Hooks ---
  void onStart() override;   // the level start-up
  void onUpdate() override;  // timer, Move, stamina, per-level watchers

  // --- Start-up ---
  // Sets up the stored level: meters, balances, objective texts, player pose, camera,
  // briefing schedule, kill target. A stored level outside 1..15 is played as 1 (below) or
  // 15 (above) with a warning; the stored value is left as it is.
  void GameStart();
  // Hides the lock overlay of every owned skill.
  void CheckForPowers();
  // Opening text of levels 1 to 4: shows the black screen and waits 8 s.
  vel::Sequence blacktext();
  // Shows the briefing dialog.
  void activation();

  // --- Meters, balances, kill count ---
  // A bite of `h` damage; at 7 health or less it only requests "GameFail" after 1 s.
  void DamageCall(float h);
  void DamageEffectCall();
  // Redisplays health, lowering current health above 100 to 100; `h` is not applied.
  void AddHealth(float h);
  void AddStamina(float s);     // capped at 100
  void AddExperience(float h);  // a full bar raises the player level and drops `h`
  void AddCash(std::int32_t Val);
  void AddDiamond(std::int32_t Val);
  // Counts kills and starts the level's completion when the count equals the target.
  void UpdateKillCount(std::int32_t val);
  // Shows `timeToDisplay` + 1 s as "mm:ss".
  void DisplayTime(float timeToDisplay);
  void verticalspeed();

  // --- End flow ---
  // Completion runs Comp -> Final -> GameComplete; failure runs GameFail. Once the level has
  // failed, completion is ignored; once completion has begun, failure is ignored; each
  // outcome takes effect once (one unlock, one reward, one fail dialog). Ignored calls log.
  void Comp();
  void Final();
  void GameComplete();
  void GameFail();
  void FinalFail();
  // Why a level is lost; the fail dialog says it in one line (failReasonLine). Each rule that
  // fails the level notes its cause before it requests or runs GameFail; the first cause noted
  // is the one told, as the level was lost from then on.
  enum class FailReason { Unknown, TimeRanOut, HealthRanOut, StaminaRanOut, RaceLost };
  void noteFailReason(FailReason why);
  FailReason failReason() const { return failReason_; }
  static const char* failReasonLine(FailReason why);
  void nextbtnTrue();
  void Adcall();  // interstitial unless "NoAds"
  void PauseBtnClicked();
  void ResumeBtnClicked();
  void RestartBtnClicked();
  void NextBtnClicked();
  void HomeBtnClicked();
  void VideoButtonClicked();            // rewarded video; "NoAds" is not consulted
  void CompleteMethod(bool completed);  // the video closed: pays the reward again if watched
  void EverythingBought();
  void SkillBtnClicked(std::int32_t Skillno);
  void EnabledParticals();
  void DisabledParticals();
  void skillbuyfirst();
  void skilldialogactive();

  // --- Briefing and scripted events ---
  // The briefing's OK: starts the timer and play and reveals the level's first objective.
  void ObjectiveOkBtnClicked();
  // The opening screen's skip control (levels 1 to 4): hides the black screen and schedules
  // "activation".
  void skip();
  // Level 3's race starts: its announcement shows for a few seconds, then hideRaceAnnouncement.
  void announceRace();
  void hideRaceAnnouncement();

  // --- Scripted level events (reached by name; each step sets a fixed state, so a repeated
  // call leaves the scene as one call did) ---
  // Level 1's closing scene: black cover, player hidden, CL child 4 shown; "blcakofF" after
  // 1 s and "Comp" after 4 s.
  void level1();
  void blcakofF();  // lifts the black cover
  // Level 4's closing scene: CL child 3 shown, children 2 and 1 hidden, the player's body
  // hidden.
  void level4();
  void level15();  // CL child 2 hidden, child 3 shown, the player's body hidden
  void nine();     // level 9's closing scene without the young tigers
  // Level 9's hand-over: tiger N takes the play from the player (1) or the tiger before it
  // (2, 3) and its ibex is released.
  void tiger1();
  void tiger2();
  void tiger3();
  // Opens the other title's store page (the settings' otherTitleId); warns when none is set.
  void CP();
  // The first-run tutorial cut-scene: 17 s of scaled time, then the tutorial interface.
  vel::Sequence cuttutu();

 private:
  enum class Outcome { Open, Completing, Completed, Failed };

  // Child `path` of CL (nullptr, silently, when no level object is set).
  vel::GameObject* levelChild(std::initializer_list<int> path) const;
  // What the level's own steps (gameplay_handler_levels.cpp) may reach and change.
  gameplay::LevelStage stage();
  void levelStartSetup();  // start-up steps after GameStart
  void endLevel();         // completion or failure has begun: the level timer stops
  void runTimer();
  void runPlayStep();
  void runLevelWatchers();
  void showHealth();
  // Level 9: Tigers9[n] (0..2) takes the play from the current actor; ibex[n] is released.
  void handOverTo(int n);
  void tellFailReason();  // the fail dialog's line for the noted cause
  void prepareNotices();  // the pause dialog's objective; room for the fail line

  Outcome outcome_ = Outcome::Open;
  bool level15Requested_ = false;
  bool rewardDoubled_ = false;  // the complete dialog's video has paid its second reward
  FailReason failReason_ = FailReason::Unknown;
  // Expires with the component, so a rewarded video closing after a scene change is ignored.
  std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);
};

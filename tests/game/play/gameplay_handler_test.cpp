// The level controller's start-up, meters, kill rule and per-frame update.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/profile/profile_keys.h"
#include "game/wildlife/enemy_script.h"
#include "platform/components/animal_stats.h"
#include "platform/components/animator.h"
#include "platform/components/controller_event.h"
#include "platform/format.h"
#include "platform/time.h"
#include "tests/game/play/level_fixture.h"

namespace {

using level_test::LevelFixture;

using GameplayStartTest = LevelFixture;

TEST_F(GameplayStartTest, OnStartShowsTheBannerAndRecordsBothLevelStartNames) {
  startLevel(7);
  EXPECT_TRUE(engine.adsService().bannerShown());
  // The whole list is compared, so both spellings, with and without the space, and their order are
  // part of what the start must record.
  EXPECT_EQ(analyticsNames(), (std::vector<std::string>{"Level Start 7", "Level Start7"}));
  EXPECT_EQ(gh->currentLevelGA, 7);
  EXPECT_TRUE(gh->GameplayUI->activeSelf());
  EXPECT_FALSE(gh->TutorialUI->activeSelf());
  EXPECT_EQ(gh->SprintBTN->raiseCount, 1);
  EXPECT_TRUE(gh->SprintBTN->lastValue);
}

TEST_F(GameplayStartTest, NoAdsSuppressesTheBanner) {
  // Written before the start, because that is when the controller decides about the banner.
  keys::write(keys::NoAds, 1);
  startLevel(2);
  EXPECT_FALSE(engine.adsService().bannerShown());
}

// A level started straight (no menu before it) is as quiet as the stored choice says.
TEST_F(GameplayStartTest, AStoredSoundOffMutesTheMixerAsTheLevelStarts) {
  // The stored value reads the other way round from its name: 1 means that sound is off.
  keys::write(keys::Sound, 1);
  startLevel(2);
  EXPECT_FLOAT_EQ(engine.application().masterVolume(), 0.0f);
}

TEST_F(GameplayStartTest, FirstRunSetsUpNoLevelButStillRecordsTheStoredLevel) {
  keys::write(keys::CurrentLevel, 4);  // "Tutorial" stays 0
  start();
  // curentLevel stays 0 because no level is set up, yet the events below say 4: they take the
  // number from the stored key and not from this field.
  EXPECT_EQ(gh->curentLevel, 0);
  EXPECT_EQ(gh->CL, nullptr);
  EXPECT_FALSE(gh->GameplayUI->activeSelf());
  EXPECT_EQ(analyticsNames(), (std::vector<std::string>{"Level Start 4", "Level Start4"}));

  // Confirming a briefing on this path runs only the common steps, with the low camera.
  gh->ObjectiveOkBtnClicked();
  EXPECT_TRUE(gh->cam2->activeSelf());
  EXPECT_TRUE(gh->isGameStart);
}

TEST_F(GameplayStartTest, GameStartSetsUpTheStoredLevel) {
  // The four values all differ, so a display or field that reads the wrong key shows up.
  keys::write(keys::Cash, 321);
  keys::write(keys::Diamond, 12);
  keys::write(keys::Experience, 250.0f);
  keys::write(keys::SelectedBus, 3);
  startLevel(3);

  EXPECT_EQ(gh->curentLevel, 3);
  EXPECT_EQ(gh->CL, level(3));
  EXPECT_TRUE(level(3)->activeSelf());
  EXPECT_FALSE(level(4)->activeSelf());
  EXPECT_EQ(gh->Levels.size(), 15u);
  EXPECT_EQ(gh->CashText->text, "321");
  EXPECT_EQ(gh->DiamondText->text, "12");
  EXPECT_EQ(gh->ExpereienceText->text, "250 / 1000");
  // The fill is the share of the total: 250 of 1000 is 0.25.
  EXPECT_FLOAT_EQ(gh->ExpereinceBar->fill(), 0.25f);
  EXPECT_EQ(gh->screenText->text, "Opening 3");
  EXPECT_EQ(gh->ObjectiveText->text, "Objective 3");
  EXPECT_EQ(gh->StaminaText->text, "100 / 100");
  EXPECT_EQ(gh->LevelWiseTotalKillCount, level_test::kTargetsPerLevel);
  EXPECT_EQ(gh->TargetCount->text, "0 / 5");
  EXPECT_EQ(gh->currentBus, 3);
  EXPECT_FALSE(gh->GameplayButtons->activeSelf());
  EXPECT_FALSE(gh->isGameStart);

  EXPECT_FLOAT_EQ(player->position().x, 3);
  // Angles read back from a rotation carry rounding, hence the tolerance. The orbit camera must
  // start on the same 30 degrees as the player, or the view and the player would begin turned
  // apart.
  EXPECT_NEAR(player->rotation().euler().y, 30, 1e-3);
  EXPECT_NEAR(orbit->horizontalAxis, 30, 1e-3);
  EXPECT_FLOAT_EQ(player->localScale().x, 0.7f);

  EXPECT_FLOAT_EQ(mainCamera->drawDistance(7), 300);
  EXPECT_FLOAT_EQ(mainCamera->drawDistance(11), 50);
  // A layer that is given no distance of its own is drawn as far as the camera's far clip.
  EXPECT_FLOAT_EQ(mainCamera->drawDistance(12), mainCamera->farClip);
}

TEST_F(GameplayStartTest, BriefingIsScheduledPerLevel) {
  struct Case {
    int level;
    double seconds;  // until the briefing shows; 0: waits for the skip control
    float scale;
  };
  for (const Case c : {Case{2, 0, 0.6f}, Case{5, 4, 1}, Case{12, 8, 1}, Case{14, 10, 1}}) {
    SCOPED_TRACE(c.level);
    startLevel(c.level);
    EXPECT_FLOAT_EQ(player->localScale().y, c.scale);
    if (c.seconds == 0) {
      EXPECT_TRUE(gh->blackscreenText->activeSelf());
      // Twice the longest delay in the table, so a briefing scheduled for this level by mistake
      // would have appeared. Here it waits behind the black screen until skip is used.
      runSeconds(20);
      EXPECT_FALSE(gh->ObjectiveDialog->activeSelf());
      continue;
    }
    runSeconds(c.seconds - 0.1);
    EXPECT_FALSE(gh->ObjectiveDialog->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(gh->ObjectiveDialog->activeSelf());
  }
}

TEST_F(GameplayStartTest, LevelTimerIs180InLevel10AndTheSceneValueElsewhere) {
  startLevel(10);
  EXPECT_FLOAT_EQ(gh->timeRemaining, 180);
  EXPECT_FALSE(gh->light->activeSelf());

  // Built anew because level 10 has changed the timer and the scene. The 120 must be in place
  // before the controller starts, as a value saved in the scene would be.
  build();
  gh->timeRemaining = 120;  // a scene's own value
  startLevel(6);
  EXPECT_FLOAT_EQ(gh->timeRemaining, 120);
  EXPECT_FALSE(gh->Cave->activeSelf());
}

TEST_F(GameplayStartTest, UpgradedCapacityStartsAtHundredHealth) {
  keys::write(keys::HealthGameplay, 140.0f);
  startLevel(1);
  // The key holds the capacity and not the current health. The upgrade raises the limit to 140
  // while play still begins at 100, so the meter does not start full.
  EXPECT_FLOAT_EQ(gh->health, 140);
  EXPECT_FLOAT_EQ(gh->currenthealth, 100);
  EXPECT_EQ(gh->HealthText->text, "100 / 140");
}

// Values an old or damaged profile may hold that mean nothing: the level plays with the
// defaults, each key warned about once, and the heads-up display never shows "nan".
TEST_F(GameplayStartTest, MeaninglessStoredValuesPlayAsTheDefaults) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Written straight to the store under the raw key names, the way a damaged profile would hold
  // them.
  store().setFloat("HealthGameplay", nan);
  store().setFloat("Experience", -inf);
  // The total is what experience is divided by to fill the bar, so a zero must be replaced by the
  // default of 1000 before it is used.
  store().setFloat("TotalExperience", 0.0f);
  store().setInt("Cash", -500);
  store().setInt("Diamond", -2);
  startLevel(4);
  EXPECT_EQ(gh->HealthText->text, "100 / 100");
  EXPECT_FLOAT_EQ(gh->HealthBar->fill(), 1);
  EXPECT_EQ(gh->ExpereienceText->text, "0 / 1000");
  EXPECT_EQ(gh->CashText->text, "0");
  EXPECT_EQ(gh->DiamondText->text, "0");
  for (const char* key : {"HealthGameplay", "Experience", "TotalExperience", "Cash", "Diamond"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(loggedCount(std::string("profile key \"") + key + "\" holds"), 1u);
    // The meaningless value is removed from the store, so later reads find no key, fall back to
    // the default and have nothing left to warn about.
    EXPECT_FALSE(store().hasKey(key));
  }
  gh->AddExperience(10);  // reads the totals again: no second warning
  EXPECT_EQ(loggedCount("profile key \"TotalExperience\""), 1u);
  EXPECT_EQ(gh->ExpereienceText->text, "10 / 1000");
}

// A meter set absurdly high (scene data, a scenario's `set`) still shows as a number.
TEST_F(GameplayStartTest, AnAbsurdStaminaStillShowsAsANumber) {
  startLevel(5);
  gh->ObjectiveOkBtnClicked();
  // Far beyond a 64-bit integer, and converting such a float to one is undefined in C++. The
  // display has to limit it first, which gives the largest value, 2 to the 63rd less 1.
  gh->stamina = 1e30f;
  runSeconds(0.1);
  EXPECT_EQ(gh->StaminaText->text, "9223372036854775807 / 100");
}

TEST_F(GameplayStartTest, OwnedSkillsLoseTheirLockOverlay) {
  // Despite the name of the key, a stored 1 means that the skill is owned and its overlay goes
  // away.
  keys::write(keys::skillLockedKey(1), 1);
  keys::write(keys::skillLockedKey(4), 1);
  startLevel(2);
  for (int s = 0; s < 5; ++s)
    EXPECT_EQ(gh->skillunlocked[static_cast<std::size_t>(s)]->activeSelf(), s != 1 && s != 4) << s;
}

TEST_F(GameplayStartTest, TestModeOverwritesTheStoredLevelAndMode) {
  build();
  gh->Testing = true;
  gh->testLevel = 8;
  gh->testMode = 2;
  // Level 3 is stored first, so reading 8 back shows that the test values win over the profile and
  // are also saved to it.
  startLevel(3);
  EXPECT_EQ(gh->curentLevel, 8);
  EXPECT_EQ(keys::read(keys::CurrentLevel), 8);
  EXPECT_EQ(keys::read(keys::SelectedMode), 2);
}

TEST_F(GameplayStartTest, StoredLevelOutsideTheRangePlaysTheNearestLevelAndKeepsTheKey) {
  struct Case {
    int stored;
    int played;
  };
  for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{16, 15}, Case{99, 15}}) {
    SCOPED_TRACE(c.stored);
    // Cleared in each round, so that a warning from an earlier case cannot satisfy the check.
    engine.logRecord().clear();
    startLevel(c.stored);
    EXPECT_EQ(gh->curentLevel, c.played);
    EXPECT_EQ(gh->CL, level(c.played));
    EXPECT_EQ(gh->ObjectiveText->text, "Objective " + std::to_string(c.played));
    // The level played is limited to 1 to 15 but the key is left alone. A stored 16 has a meaning
    // of its own, every level finished, and the Next control relies on it to go to the menu.
    EXPECT_EQ(keys::read(keys::CurrentLevel), c.stored);
    EXPECT_TRUE(logged("stored CurrentLevel " + std::to_string(c.stored)));
  }
}

TEST_F(GameplayStartTest, ShortDesignerArraysWarnInsteadOfFaulting) {
  build();
  // Level 9 needs the ninth objective and only three are left. The empty position list and the
  // single overlay, with skill 3 owned, push two more lookups out of range in the same start.
  gh->Objectives.resize(3);
  gh->PlayerPos.clear();
  gh->skillunlocked.resize(1);
  keys::write(keys::skillLockedKey(3), 1);
  startLevel(9);
  EXPECT_EQ(gh->curentLevel, 9);
  // A missing entry leaves the text empty and the start carries on with the rest of its work.
  EXPECT_EQ(gh->ObjectiveText->text, "");
  EXPECT_TRUE(logged("out of range of GameplayHandlerScript.Objectives"));
  EXPECT_TRUE(logged("out of range of GameplayHandlerScript.PlayerPos"));
  EXPECT_TRUE(logged("out of range of GameplayHandlerScript.skillunlocked"));
}

TEST_F(GameplayStartTest, Level9IbexHuntedByTheirOwnTigers) {
  build();
  // Added before the level starts, because the controller sets the hunters during its start.
  for (auto* b : gh->ibex) b->add<EnemyScript>();
  startLevel(9);
  // The Player field of each ibex holds the tiger of the same index and not the player's animal,
  // so the two lists must stay in the same order.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(gh->ibex[i]->get<EnemyScript>()->Player, gh->Tigers9[i]) << i;
}

// --- Meters ---

using GameplayMetersTest = LevelFixture;

TEST_F(GameplayMetersTest, DamageFollowsTheSevenHealthRule) {
  struct Case {
    float health, damage, after;
    int failRequests;
  };
  // At 7 health or less a bite takes nothing off and just requests the failure: 3 health with 9
  // damage stays 3. Above 7 the damage counts: 10 less 5 leaves 5 without a request, while 7.5
  // less 6 leaves 1.5 and makes one. The damage effect shows only for bites that start above 7.
  for (const Case c :
       {Case{7, 5, 7, 1}, Case{7.5f, 6, 1.5f, 1}, Case{10, 5, 5, 0}, Case{3, 9, 3, 1}}) {
    SCOPED_TRACE(c.health);
    startLevel(2);
    gh->currenthealth = c.health;
    gh->DamageCall(c.damage);
    EXPECT_FLOAT_EQ(gh->currenthealth, c.after);
    EXPECT_EQ(gh->pendingCalls("GameFail"), c.failRequests);
    EXPECT_EQ(gh->DamageEffect->activeSelf(), c.health > 7);
  }
}

TEST_F(GameplayMetersTest, BiteUpdatesStatsDisplayAndEffect) {
  startLevel(2);
  gh->DamageCall(12.5f);
  EXPECT_EQ(gh->HealthText->text, "87.5 / 100");
  EXPECT_FLOAT_EQ(gh->HealthBar->fill(), 0.875f);
  // Health is kept in the controller and again in slot 1 of the player's AnimalStats. A bite must
  // bring both to 87.5, or the two would drift apart.
  EXPECT_FLOAT_EQ(player->get<vel::AnimalStats>()->values[1], 87.5f);
  EXPECT_TRUE(gh->DamageEffect->activeSelf());
  runSeconds(0.35);
  EXPECT_FALSE(gh->DamageEffect->activeSelf());

  // Low health: each further bite queues its own failure request.
  gh->currenthealth = 5;
  gh->DamageCall(1);
  gh->DamageCall(1);
  // Requests are not merged, so GameFail has to cope with running again on a level that has
  // already failed.
  EXPECT_EQ(gh->pendingCalls("GameFail"), 2);
}

TEST_F(GameplayMetersTest, BiteSoundFollowsTheAttackingKind) {
  startLevel(2);
  const std::vector<std::pair<std::string, vel::AudioSource*>> kinds = {
      {"Bear", gh->BearAttackSound},
      {"Deer", gh->DeerAttackSound},
      {"Fox", gh->FoxAttackSound},
      {"Pig", gh->PigAttackSound},
      {"", nullptr},
      {"Moose", nullptr}};
  for (const auto& [kind, expected] : kinds) {
    SCOPED_TRACE(kind);
    // Play counts build up from round to round, so each round compares with a snapshot. The empty
    // kind and one without a sound must leave all four counts as they were.
    std::vector<int> before;
    for (const auto& k : kinds)
      if (k.second) before.push_back(k.second->playCount());
    gh->currenthealth = 100;
    gh->AttackingAnimal = kind;
    gh->DamageCall(1);
    std::size_t i = 0;
    for (const auto& k : kinds) {
      if (!k.second) continue;
      // The index moves on only for kinds that have a sound, the same ones that were put into the
      // snapshot, so the two stay in step. The macro evaluates its arguments once, which makes the
      // increment inside it sound.
      EXPECT_EQ(k.second->playCount() - before[i++], k.second == expected ? 1 : 0) << k.first;
    }
  }
}

TEST_F(GameplayMetersTest, StaminaIsCappedAtHundred) {
  startLevel(2);
  gh->stamina = 98;
  // 98 + 5 would be 103; the surplus is dropped.
  gh->AddStamina(5);
  EXPECT_FLOAT_EQ(gh->stamina, 100);
  EXPECT_EQ(gh->StaminaText->text, "100 / 100");
}

TEST_F(GameplayMetersTest, ExperienceRaisesThePlayerLevelWhenFull) {
  struct Case {
    float stored, after;
    int playerLevel;
  };
  // Whether the bar is full is tested before the award is added. 999 therefore grows to 1049
  // without a new level, while 1000 raises the level, starts again at 0 and drops the 50 just
  // awarded.
  for (const Case c : {Case{999, 1049, 1}, Case{1000, 0, 2}, Case{0, 50, 1}}) {
    SCOPED_TRACE(c.stored);
    keys::write(keys::PlayerLevel, 1);
    keys::write(keys::Experience, c.stored);
    startLevel(2);
    gh->AddExperience(50);
    EXPECT_FLOAT_EQ(gh->Experience, c.after);
    EXPECT_FLOAT_EQ(keys::read(keys::Experience), c.after);
    EXPECT_EQ(keys::read(keys::PlayerLevel), c.playerLevel);
    EXPECT_EQ(gh->ExpereienceText->text, vel::general(c.after) + " / 1000");
  }
}

TEST_F(GameplayMetersTest, BalancesAreStoredAndRedrawnAtOnce) {
  keys::write(keys::Cash, 100);
  keys::write(keys::Diamond, 4);
  startLevel(2);
  gh->AddCash(50);
  gh->AddDiamond(2);
  // The balance lives in the key, the field and the text. The call has to change all of them, as
  // no frame runs here that could catch up on one left behind.
  EXPECT_EQ(keys::read(keys::Cash), 150);
  EXPECT_EQ(gh->Cash, 150);
  EXPECT_EQ(gh->CashText->text, "150");
  EXPECT_EQ(keys::read(keys::Diamond), 6);
  EXPECT_EQ(gh->DiamondText->text, "6");
}

TEST_F(GameplayMetersTest, KillRuleRequestsPerLevelOnEquality) {
  struct Case {
    int level, level1, level4, comp;
  };
  // Meeting the count asks for Comp in levels 2, 4, 6 and 15. Level 1 requests its own step
  // instead, level 4 its own step as well, and levels 8, 11 and 14 none of the three.
  const Case cases[] = {{1, 1, 0, 0},  {2, 0, 0, 1},  {4, 0, 1, 1},  {8, 0, 0, 0},
                        {11, 0, 0, 0}, {14, 0, 0, 0}, {15, 0, 0, 1}, {6, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    startLevel(c.level);
    // One short of the target, so the next kill lands exactly on it: 4 + 1 = 5.
    gh->currentKillCount = gh->LevelWiseTotalKillCount - 1;
    gh->UpdateKillCount(1);
    EXPECT_EQ(gh->TargetCount->text, "5 / 5");
    EXPECT_EQ(gh->pendingCalls("level1"), c.level1);
    EXPECT_EQ(gh->pendingCalls("level4"), c.level4);
    EXPECT_EQ(gh->pendingCalls("Comp"), c.comp);
    // The rule compares for equality, so a sixth kill requests nothing. With "at least" in its
    // place the level would be asked to complete a second time.
    gh->UpdateKillCount(1);  // past the target: nothing more
    EXPECT_EQ(gh->pendingCalls("Comp"), c.comp);
  }
}

TEST_F(GameplayMetersTest, EmptyTargetGroupCompletesAtOnce) {
  build();
  vel::GameObject* group = level(2)->child(1);
  while (group->childCount() > 0) group->child(0)->setParent(nullptr);
  // The target number is taken from the group's children during the start, so the group must be
  // empty before it. 0 kills then equal 0 targets, and completion is requested without a single
  // kill.
  startLevel(2);
  EXPECT_EQ(gh->TargetCount->text, "0 / 0");
  EXPECT_EQ(gh->pendingCalls("Comp"), 1);
}

TEST_F(GameplayMetersTest, DisplayTimeShowsMinutesAndSecondsWithTheExtraSecond) {
  startLevel(2);
  // One second is added before the split into minutes and seconds: 149.5 becomes 150.5 and shows
  // 02:30, and -0.5 becomes 0.5 and shows 00:00. Huge and infinite times share one capped text,
  // and a time that is not a number counts as zero.
  const std::pair<float, const char*> cases[] = {
      {149.5f, "02:30"},
      {0, "00:01"},
      {59.5f, "01:00"},
      {-0.5f, "00:00"},
      {600, "10:01"},
      // absurd timers from scene data stay defined
      {1e30f, "16666667:40"},
      {std::numeric_limits<float>::infinity(), "16666667:40"},
      {std::numeric_limits<float>::quiet_NaN(), "00:00"}};
  for (const auto& [t, text] : cases) {
    gh->DisplayTime(t);
    EXPECT_EQ(gh->timeText->text, text) << t;
  }
}

TEST_F(GameplayMetersTest, VerticalSpeedStepsTheControllerUpOrDown) {
  startLevel(2);
  auto* animator = player->get<vel::Animator>();
  // Compared with the step the scene starts with. A Vertical of 1.8 raises it by one and 1.0
  // lowers it by one, so the second call ends where the first began.
  const int step = playerController->speedStep;
  animator->setFloat("Vertical", 1.8f);
  gh->verticalspeed();
  EXPECT_EQ(playerController->speedStep, step + 1);
  animator->setFloat("Vertical", 1.0f);
  gh->verticalspeed();
  EXPECT_EQ(playerController->speedStep, step);
}

// --- Per-frame update ---

using GameplayFrameTest = LevelFixture;

struct MoveCounter {
  int calls = 0;
  void step() { ++calls; }
};

TEST_F(GameplayFrameTest, MoveIsRaisedOnlyDuringPlay) {
  MoveCounter counter;
  const auto d = vel::Delegate::bind<&MoveCounter::step>(&counter);
  // Move is a static member and outlives this test's scene, while the counter lives on the stack.
  // The subscription must be removed before the test returns, or later frames would call into a
  // dead object.
  GameplayHandlerScript::Move.subscribe(d);
  startLevel(5);
  engine.runFrames(3);
  EXPECT_EQ(counter.calls, 0);
  gh->ObjectiveOkBtnClicked();
  engine.runFrames(3);
  // One call for each of the three frames, and none from the frames before the confirmation.
  EXPECT_EQ(counter.calls, 3);
  GameplayHandlerScript::Move.unsubscribe(d);
}

TEST_F(GameplayFrameTest, TimerRunsOutOnceAndFailsOneSecondLater) {
  startLevel(5);
  gh->ObjectiveOkBtnClicked();
  gh->timeRemaining = 0.5f;
  runSeconds(0.55);
  // The expiry writes 00:00 itself. DisplayTime would show 00:01 for a remaining time of 0 because
  // of its extra second.
  EXPECT_EQ(gh->timeText->text, "00:00");
  EXPECT_FALSE(gh->timerIsRunning);
  EXPECT_EQ(loggedCount("Time has run out!"), 1u);
  EXPECT_FALSE(gh->FailDialog->activeSelf());
  // The failure is requested one second after the timer runs out, at about 1.5 s in all, so it
  // must not be there at 0.55 and must be by 1.55.
  runSeconds(1.0);
  EXPECT_TRUE(gh->FailDialog->activeSelf());
  EXPECT_FALSE(gh->isGameStart);
  EXPECT_EQ(gh->timeText->text, "00:00");
  EXPECT_EQ(loggedCount("Time has run out!"), 1u);
}

TEST_F(GameplayFrameTest, StaminaDrainsAndFailsBelowZero) {
  startLevel(5);
  gh->ObjectiveOkBtnClicked();
  runSeconds(10);
  // Stamina falls by a tenth of a point per second, so 10 s take 1 from the 100.
  EXPECT_NEAR(gh->stamina, 99, 0.01);
  EXPECT_EQ(gh->StaminaText->text, "99 / 100");
  gh->stamina = 0.0001f;
  engine.frame();
  EXPECT_EQ(gh->StaminaText->text, "0 / 100");
  EXPECT_TRUE(gh->isGameStart);
  // The frame before took the last 0.0001 below zero and showed 0. Failure comes a frame later,
  // because stamina is tested before that frame's drain.
  engine.frame();
  EXPECT_FALSE(gh->isGameStart);
  EXPECT_TRUE(gh->FailDialog->activeSelf());
}

TEST_F(GameplayFrameTest, PauseHoldsTimeButWatchersStillRun) {
  startLevel(13);
  gh->ObjectiveOkBtnClicked();
  gh->PauseBtnClicked();
  EXPECT_FLOAT_EQ(vel::time::timeScale(), 0);
  EXPECT_TRUE(gh->PauseDialog->activeSelf());
  const float before = gh->timeRemaining;
  gh->currentKillCount = 1;
  // Frames keep running at a time scale of 0. The timer stands still as it counts scaled time,
  // while the watchers look at the kill count and mark the second target during the pause.
  runSeconds(1);
  EXPECT_FLOAT_EQ(gh->timeRemaining, before);
  EXPECT_TRUE(markerOn(level(13)->child(1)->child(1)->child(0)));
  gh->ResumeBtnClicked();
  EXPECT_FLOAT_EQ(vel::time::timeScale(), 1);
  EXPECT_FALSE(gh->PauseDialog->activeSelf());
  runSeconds(1);
  EXPECT_NEAR(gh->timeRemaining, before - 1, 1e-3);
}

TEST_F(GameplayFrameTest, WatchersRevealTargetsByKillCount) {
  struct Case {
    int level, kills, target;
  };
  for (const Case c : {Case{7, 2, 2}, Case{10, 4, 4}, Case{15, 3, 3}}) {
    SCOPED_TRACE(c.level);
    startLevel(c.level);
    // Set directly, skipping the lower counts. A watcher that marked every target up to the count
    // would fail the last check of this round.
    gh->currentKillCount = c.kills;
    engine.frame();
    // Targets are indexed from 0, so the count is also the index of the next one: after 2 kills
    // the third target is revealed.
    vel::GameObject* target = level(c.level)->child(1)->child(static_cast<std::size_t>(c.target));
    if (c.level != 7) {
      EXPECT_TRUE(target->activeSelf());
    }
    EXPECT_TRUE(markerOn(target->child(0)));
    EXPECT_TRUE(target->child(0)->child(4)->activeSelf());
    // Only the count's own target: the one before it stays unmarked.
    vel::GameObject* earlier =
        level(c.level)->child(1)->child(static_cast<std::size_t>(c.target - 1));
    EXPECT_FALSE(markerOn(earlier->child(0)));
  }
}

TEST_F(GameplayFrameTest, Level14FirstKillOpensTheGroupAndResetsTheCount) {
  startLevel(14);
  gh->UpdateKillCount(1);
  engine.frame();
  // The watcher puts the count back to 0, so that the group it has just opened is counted from the
  // beginning. It does not redraw the text, which still shows the first kill.
  EXPECT_EQ(gh->currentKillCount, 0);
  EXPECT_EQ(gh->TargetCount->text, "1 / 5");
  EXPECT_TRUE(level(14)->child(2)->activeSelf());
  EXPECT_TRUE(markerOn(level(14)->child(2)));
  EXPECT_TRUE(level(14)->child(2)->child(1)->activeSelf());
}

TEST_F(GameplayFrameTest, Level15FourthKillRequestsItsEndingOnce) {
  startLevel(15);
  gh->currentKillCount = 4;
  engine.runFrames(30);
  // The count stays at 4 for all 30 frames, so the watcher has to remember that it has already
  // asked. A request in each frame would leave 30 pending.
  EXPECT_EQ(gh->pendingCalls("level15"), 1);
  EXPECT_EQ(gh->pendingCalls("Comp"), 1);
}

TEST_F(GameplayFrameTest, Level9RequestsTheHandOverForItsCount) {
  startLevel(9);
  gh->currentKillCount = 2;
  engine.runFrames(3);
  EXPECT_EQ(gh->pendingCalls("tiger1"), 0);
  // Unlike the ending of level 15, this request is repeated in every frame in which the count
  // matches: three frames leave three calls pending. tiger1 answers to a different count and stays
  // at none.
  EXPECT_EQ(gh->pendingCalls("tiger2"), 3);
}

}  // namespace

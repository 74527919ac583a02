// The level controller's completion and failure, dialogs, ads, rewarded video and skills.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/profile/profile_keys.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "tests/game/play/level_fixture.h"

namespace {

using level_test::LevelFixture;
using vel::AdKind;

using GameplayEndTest = LevelFixture;

TEST_F(GameplayEndTest, CompletionUnlocksOneMoreLevelUpToFifteen) {
  struct Case {
    int unlocked, played;
    int unlockedAfter, storedAfter;
  };
  // The unlocked count rises by one whichever level was played, while the stored level moves to
  // the one after the played level: with 5 unlocked, completing level 2 gives 6 and 3. At 15 the
  // unlocked count stays put, yet the stored level still goes to 16, the value that marks the last
  // level as done.
  const Case cases[] = {{5, 2, 6, 3}, {1, 1, 2, 2}, {15, 15, 15, 16}, {14, 15, 15, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.played);
    keys::write(keys::totalLevels, c.unlocked);
    startLevel(c.played);
    gh->GameComplete();
    EXPECT_EQ(keys::read(keys::totalLevels), c.unlockedAfter);
    EXPECT_EQ(keys::read(keys::CurrentLevel), c.storedAfter);
    EXPECT_TRUE(gh->CompleteDialog->activeSelf());
    EXPECT_FALSE(gh->isGameStart);
  }
}

// With 16 stored the game is already past its last level, so replaying level 15 must leave both
// keys alone. A plain increment would leave 17 and 16 here.
TEST_F(GameplayEndTest, CompletionAfterTheLastLevelWritesNothing) {
  keys::write(keys::totalLevels, 15);
  startLevel(16);  // played as level 15
  gh->GameComplete();
  EXPECT_EQ(keys::read(keys::CurrentLevel), 16);
  EXPECT_EQ(keys::read(keys::totalLevels), 15);
}

TEST_F(GameplayEndTest, RewardsAreDrawnInRangeAndPaid) {
  struct Case {
    int kills;
  };
  for (const Case c : {Case{0}, Case{3}}) {
    SCOPED_TRACE(c.kills);
    // A fixed seed draws the same rewards on every run, so a range check cannot pass today and
    // fail tomorrow.
    engine.seed(7);
    // A balance other than zero shows that the reward is added to the stored cash and not written
    // over it.
    keys::write(keys::Cash, 1000);
    startLevel(6);
    gh->currentKillCount = c.kills;
    gh->GameComplete();
    EXPECT_GE(gh->staminareward, 100);
    EXPECT_LT(gh->staminareward, 200);
    EXPECT_GE(gh->coinsreward, 100);
    EXPECT_LT(gh->coinsreward, 200);
    // The kill reward is a whole rate per kill times the kills, so it must divide evenly. The
    // divisor falls back to 1 because a remainder by zero is undefined.
    EXPECT_EQ(gh->Killsreward % (c.kills ? c.kills : 1), 0);
    EXPECT_GE(gh->Killsreward, 30 * c.kills);
    // The added 1 lets one bound serve both rows: with no kills the reward must be at least 0 and
    // below 1, so exactly 0, and with 3 kills it may run from 90 up to 180.
    EXPECT_LT(gh->Killsreward, 60 * c.kills + 1);
    EXPECT_EQ(gh->totalreward, gh->staminareward + gh->coinsreward + gh->Killsreward);
    EXPECT_EQ(gh->TotalRewardText->text, std::to_string(gh->totalreward));
    EXPECT_EQ(gh->KilsRewardText->text, std::to_string(gh->Killsreward));
    EXPECT_EQ(keys::read(keys::Cash), 1000 + gh->totalreward);
  }
}

TEST_F(GameplayEndTest, SameSeedDrawsTheSameRewards) {
  std::vector<int> totals;
  for (int run = 0; run < 2; ++run) {
    // Seeded before the level starts, so that numbers drawn during the start-up come from the same
    // sequence in both rounds as well.
    engine.seed(42);
    startLevel(6);
    gh->currentKillCount = 2;
    gh->GameComplete();
    totals.push_back(gh->totalreward);
  }
  EXPECT_EQ(totals[0], totals[1]);
}

// Comp schedules Final after the level's own delay, Final schedules GameComplete one second later,
// and GameComplete opens the dialog, with the Next button following. For level 5 that is 5 + 1
// seconds: the dialog must still be hidden at 5.9 and be open at 6.1.
TEST_F(GameplayEndTest, CompletionChainTimingAndEvents) {
  struct Case {
    int level;
    double compToDialog;  // Final's delay + 1 s
  };
  for (const Case c : {Case{2, 2}, Case{5, 6}, Case{10, 5}, Case{12, 6}}) {
    SCOPED_TRACE(c.level);
    startLevel(c.level);
    // Starting the level has already recorded events, so the completion's own events are looked up
    // from this index on.
    const auto before = analyticsNames().size();
    gh->Comp();
    runSeconds(c.compToDialog - 0.1);
    EXPECT_FALSE(gh->CompleteDialog->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(gh->CompleteDialog->activeSelf());
    EXPECT_FALSE(gh->NextBtn->activeSelf());
    // The button is hidden as the dialog opens and has to be there once these four seconds have
    // passed; its exact delay is not pinned.
    runSeconds(4);
    EXPECT_TRUE(gh->NextBtn->activeSelf());
    const auto names = analyticsNames();
    const std::string expected = "Level Complete " + std::to_string(c.level);
    // An assertion that stops the test, because the next two lines index the list and would read
    // past its end if an event were missing. There are two equal names since both analytics
    // services record the completion.
    ASSERT_EQ(names.size(), before + 2);
    EXPECT_EQ(names[before], expected);
    EXPECT_EQ(names[before + 1], expected);
  }
}

TEST_F(GameplayEndTest, EveryLevelsClosingTouchesAndFinalDelay) {
  struct Row {
    int level;
    double finalDelay;
    bool controllerOff, buttonsHidden, playerHidden;
    int shownChild;  // child of the level shown by the closing touches (-1: none)
    bool targetsHidden;
  };
  // Levels 1 and 2 are the ones that switch the controller off. Levels 5, 9 and 10 hide the player
  // and show one child of their level, but level 10 keeps its target group while 5 and 9 hide
  // theirs.
  const Row rows[] = {
      {1, 1, true, false, false, -1, false},   {2, 1, true, false, false, -1, false},
      {3, 1, false, false, false, -1, false},  {4, 1, false, false, false, -1, false},
      {5, 5, false, true, true, 3, true},      {6, 1, false, false, false, -1, false},
      {7, 1, false, true, false, -1, false},   {8, 5, false, true, false, -1, false},
      {9, 5, false, true, true, 4, true},      {10, 4, false, true, true, 2, false},
      {11, 5, false, false, false, -1, false}, {12, 5, false, false, false, -1, false},
      {13, 5, false, true, false, -1, false},  {14, 5, false, false, false, -1, false},
      {15, 5, false, true, false, -1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    startLevel(r.level);
    // The start leaves the gameplay buttons hidden and this test skips the briefing that would
    // show them. Buttons and controller are turned on first, so that finding them off after Comp
    // can be put down to Comp.
    vel::show(gh->GameplayButtons);
    playerController->setEnabled(true);
    vel::GameObject* cl = level(r.level);
    gh->Comp();
    EXPECT_EQ(playerController->enabled(), !r.controllerOff);
    EXPECT_EQ(gh->GameplayButtons->activeSelf(), !r.buttonsHidden);
    EXPECT_EQ(player->activeSelf(), !r.playerHidden);
    // Children 2 to 4 are all checked, not just the expected one. A shownChild of -1 matches no
    // index, so for those levels all three must be off.
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(cl->child(c)->activeSelf(), c == r.shownChild) << c;
    EXPECT_EQ(cl->child(1)->activeSelf(), !r.targetsHidden);
    EXPECT_EQ(gh->CompleteSound->playCount(), 1);
    EXPECT_EQ(gh->pendingCalls("Final"), 1);
    // The wait stops 0.05 s short of the delay and then passes it by the same amount, which pins
    // Final to a tenth of a second. GameComplete must then be pending, since Final has just
    // requested it for a second later.
    runSeconds(r.finalDelay - 0.05);
    EXPECT_EQ(gh->pendingCalls("Final"), 1);
    runSeconds(0.1);
    EXPECT_EQ(gh->pendingCalls("Final"), 0);
    EXPECT_EQ(gh->pendingCalls("GameComplete"), 1);
  }
}

TEST_F(GameplayEndTest, ClosingTouchesOfLevel5) {
  startLevel(5);
  gh->Comp();
  EXPECT_FALSE(gh->GameplayButtons->activeSelf());
  EXPECT_FALSE(player->activeSelf());
  EXPECT_TRUE(level(5)->child(3)->activeSelf());
  EXPECT_FALSE(level(5)->child(1)->activeSelf());
  EXPECT_EQ(gh->CompleteSound->playCount(), 1);
}

TEST_F(GameplayEndTest, FailureShowsItsDialogAndRecordsOnce) {
  startLevel(3);
  // GameFail can arrive more than once in a level, because each bite at low health queues a
  // request of its own. The repeat must add no sound, no interstitial and no event.
  gh->GameFail();
  gh->GameFail();  // a second pending failure request
  EXPECT_TRUE(gh->FailDialog->activeSelf());
  EXPECT_FALSE(gh->isGameStart);
  EXPECT_EQ(gh->FailSound->playCount(), 1);
  EXPECT_EQ(engine.adsService().shownCount(AdKind::Interstitial), 1);
  const auto names = analyticsNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Level Fail 3"), 2);  // both services, once
}

// Once an outcome is decided the other one is refused: no fail dialog or "Level Fail" over a
// completed level, no unlock or reward for a failed one, and one unlock per level.
TEST_F(GameplayEndTest, AnOutcomeOnceDecidedIsNotOverturned) {
  keys::write(keys::totalLevels, 3);
  startLevel(3);
  gh->ObjectiveOkBtnClicked();
  // If the timer kept running after Comp, it would run out after 1 s and its failure request would
  // come 1 s later, at 2 s, inside the wait below.
  gh->timeRemaining = 1;
  gh->Comp();
  // Level 3 closes in 1 + 1 seconds, so the dialog is open by 2.2 s and the failure requested next
  // meets a level that is already complete.
  runSeconds(2.2);  // completion done; a late failure request is refused
  gh->GameFail();
  EXPECT_TRUE(gh->CompleteDialog->activeSelf());
  EXPECT_FALSE(gh->FailDialog->activeSelf());
  EXPECT_TRUE(logged("GameFail ignored"));
  const int sounds = gh->CompleteSound->playCount();
  gh->Comp();  // a second completion path: nothing replays over the complete dialog
  EXPECT_TRUE(logged("Comp ignored: the level is already complete"));
  EXPECT_EQ(gh->CompleteSound->playCount(), sounds);
  EXPECT_EQ(gh->pendingCalls("Final"), 0);
  // Longer than level 3's whole closing, so a second completion started by the repeated Comp would
  // have had time to move the keys past 4.
  runSeconds(3);
  EXPECT_EQ(keys::read(keys::CurrentLevel), 4);
  EXPECT_EQ(keys::read(keys::totalLevels), 4);
  for (const auto& n : analyticsNames()) EXPECT_EQ(n.find("Level Fail"), std::string::npos);

  keys::write(keys::CurrentLevel, 3);
  startLevel(3);
  // Read after the completion above has paid its reward, so that a later difference could come
  // only from the failed level.
  const int cash = keys::read(keys::Cash);
  gh->GameFail();
  gh->Comp();
  // Final runs as a delayed call, so it can arrive without a fresh Comp before it and has to
  // refuse a failed level by itself.
  gh->Final();
  // Longer than the slowest closing in the table of levels, 5 + 1 seconds, so a completion that
  // slipped through would be visible.
  runSeconds(8);
  EXPECT_FALSE(gh->CompleteDialog->activeSelf());
  EXPECT_EQ(keys::read(keys::CurrentLevel), 3);
  EXPECT_EQ(keys::read(keys::Cash), cash);
  EXPECT_TRUE(logged("Comp ignored: the level has already failed"));
}

TEST_F(GameplayEndTest, DialogControlsLoadTheRightScene) {
  // Plain functions rather than member pointers: GCC 12's -fsanitize=vptr miscompiles a call
  // through a member pointer whose object is a member of the fixture, `(gh->*control)()`: it
  // checks, then calls on, a wrong address and crashes. Clang, and GCC without vptr, are right.
  constexpr auto restart = [](GameplayHandlerScript& g) { g.RestartBtnClicked(); };
  constexpr auto next = [](GameplayHandlerScript& g) { g.NextBtnClicked(); };
  constexpr auto home = [](GameplayHandlerScript& g) { g.HomeBtnClicked(); };
  struct Case {
    const char* name;
    int unlocked;  // written by a completion in this scene (0: none yet)
    int stored;    // "CurrentLevel" when the control is used
    void (*control)(GameplayHandlerScript&);
    const char* marker;  // object of the scene that got loaded
  };
  // Restart loads the level again, but goes to the menu when this scene's completion has brought
  // the unlocked count to 15. Next goes by the stored level: 6 loads the level scene, while 16 has
  // no level to play and leads to the menu.
  const Case cases[] = {
      {"restart after failure", 0, 4, restart, "ReloadedMarker"},
      {"restart with all unlocked", 15, 5, restart, "MenuMarker"},
      {"next", 0, 6, next, "ReloadedMarker"},
      {"next after the last level", 0, 16, next, "MenuMarker"},
      {"home", 0, 4, home, "MenuMarker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startLevel(4);
    // Pausing sets the time scale to 0, which lets the check after the load see whether the
    // control put it back to 1.
    gh->PauseBtnClicked();
    gh->totalLevels = c.unlocked;
    keys::write(keys::CurrentLevel, c.stored);
    c.control(*gh);
    // The scene changes within this frame. From here on gh belongs to the scene that was left, so
    // the checks go through engine.scene().
    engine.frame();
    ASSERT_NE(engine.scene(), nullptr);
    EXPECT_NE(engine.scene()->findPath(std::string("/") + c.marker), nullptr);
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer that
    // can be compared with the one in the table.
    if (c.control != +next) {
      EXPECT_FLOAT_EQ(vel::time::timeScale(), 1);
    }
  }
}

TEST_F(GameplayEndTest, NoAdsStopsInterstitialsButNotTheRewardedVideo) {
  for (int noAds : {0, 1}) {
    SCOPED_TRACE(noAds);
    keys::write(keys::NoAds, noAds);
    startLevel(4);
    auto& ads = engine.adsService();
    // Counted from here, so that ads shown earlier do not matter. Pausing and completing each show
    // one interstitial, which makes the expected difference 2, or 0 with NoAds set.
    const int shown = ads.shownCount(AdKind::Interstitial);
    gh->PauseBtnClicked();
    gh->GameComplete();
    EXPECT_EQ(ads.shownCount(AdKind::Interstitial) - shown, noAds ? 0 : 2);
    const int rewarded = ads.shownCount(AdKind::Rewarded);
    gh->VideoButtonClicked();
    EXPECT_EQ(ads.shownCount(AdKind::Rewarded) - rewarded, 1);
  }
}

TEST_F(GameplayEndTest, WatchedVideoDoublesTheRewardAndAClosedOneDoesNothing) {
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched);
    // With no cash at the start the balance equals what was paid: a total of 300 becomes 600 after
    // a watched video and stays 300 after one that was closed early.
    keys::write(keys::Cash, 0);
    startLevel(4);
    gh->GameComplete();
    const int total = gh->totalreward;
    engine.adsService().setRewardedWatched(watched);
    gh->VideoButtonClicked();
    EXPECT_EQ(keys::read(keys::Cash), watched ? 2 * total : total);
    EXPECT_EQ(gh->TotalRewardText->text, std::to_string(watched ? 2 * total : total));
  }
}

// "Double it" pressed again and again (each video watched, or several open at once) pays the
// reward a second time once; before the level is complete there is nothing to double.
TEST_F(GameplayEndTest, TheRewardIsDoubledOnce) {
  // When the report comes at once, the second press finds the reward already doubled. When reports
  // are held back, all three presses go through before the first one arrives, so a check made only
  // at the press would pay 4 times the total instead of 2.
  for (bool atOnce : {true, false}) {
    SCOPED_TRACE(atOnce);
    keys::write(keys::Cash, 0);
    startLevel(4);
    auto& ads = engine.adsService();
    gh->CompleteMethod(true);  // a video closing before the level is complete
    EXPECT_EQ(keys::read(keys::Cash), 0);
    gh->GameComplete();
    const int total = gh->totalreward;
    ads.setRewardedWatched(true);
    ads.setRewardedReportsAtOnce(atOnce);
    for (int press = 0; press < 3; ++press) gh->VideoButtonClicked();
    if (!atOnce) ads.completePendingRewarded();  // the three videos close one after another
    EXPECT_EQ(keys::read(keys::Cash), 2 * total);
    EXPECT_EQ(gh->TotalRewardText->text, std::to_string(2 * total));
    ads.setRewardedReportsAtOnce(true);
  }
}

// Once a level is decided its timer stops where it stood: it never runs out behind the
// complete or fail dialog.
TEST_F(GameplayEndTest, TheTimerStopsWhenTheLevelEnds) {
  for (bool completed : {true, false}) {
    SCOPED_TRACE(completed);
    startLevel(6);
    gh->ObjectiveOkBtnClicked();
    gh->timeRemaining = 3;
    if (completed)
      gh->Comp();
    else
      gh->GameFail();
    // Ten seconds outlast the 3 s left on the timer, the extra second before its failure and level
    // 6's closing of 2 s.
    runSeconds(10);
    EXPECT_FALSE(gh->timerIsRunning);
    EXPECT_FLOAT_EQ(gh->timeRemaining, 3);
    EXPECT_FALSE(logged("Time has run out!"));
    // After a completion the dialogs alone would not show a late failure request, since it is
    // refused; the log line would give it away.
    EXPECT_FALSE(logged("GameFail ignored"));
    EXPECT_EQ(gh->CompleteDialog->activeSelf(), completed);
    EXPECT_EQ(gh->FailDialog->activeSelf(), !completed);
  }
}

TEST_F(GameplayEndTest, VideoClosingAfterTheLevelWasLeftPaysNothing) {
  keys::write(keys::Cash, 0);
  startLevel(4);
  gh->GameComplete();
  // Taken after the completion has paid, so the check below rules out the doubling and not the
  // reward itself.
  const int cash = keys::read(keys::Cash);
  auto& ads = engine.adsService();
  // Holding the report back lets it arrive after the scene has changed, when the controller that
  // asked for the video is no longer the one in play.
  ads.setRewardedReportsAtOnce(false);
  gh->VideoButtonClicked();
  gh->HomeBtnClicked();
  engine.frame();  // the menu replaces the level
  ads.completePendingRewarded();
  EXPECT_EQ(keys::read(keys::Cash), cash);
}

TEST_F(GameplayEndTest, EverythingBoughtStopsAdsForGood) {
  startLevel(4);
  gh->EverythingBought();
  EXPECT_EQ(keys::read(keys::NoAds), 1);
  EXPECT_EQ(keys::read(keys::EverythingBought), 1);
  // The banner is up from the start of a level, so the purchase has to take it down at once. The
  // NoAds key covers the levels started later.
  EXPECT_FALSE(engine.adsService().bannerShown());
}

TEST_F(GameplayEndTest, SkillEffectShowsNextFrameAndReleasesTheAnimalAfterTwoSeconds) {
  startLevel(4);
  gh->SkillBtnClicked(2);
  EXPECT_FALSE(player->child(7)->activeSelf());
  engine.frame();
  EXPECT_TRUE(player->child(7)->activeSelf());
  EXPECT_TRUE(player->child(3)->activeSelf());
  EXPECT_FALSE(playerController->enabled());
  // The two waits bracket the release: the controller is still off after 1.9 s and on again after
  // 2.1 s. Child 7 goes away with the effect while child 3 stays on.
  runSeconds(1.9);
  EXPECT_FALSE(playerController->enabled());
  runSeconds(0.2);
  EXPECT_FALSE(player->child(7)->activeSelf());
  EXPECT_TRUE(player->child(3)->activeSelf());
  EXPECT_TRUE(playerController->enabled());
}

TEST_F(GameplayEndTest, SkillBuyFirstCopiesTheNoticeAndOpensTheDialog) {
  startLevel(4);
  // The copy is added behind the existing children, so the old count is also its index.
  const auto before = gh->Can->childCount();
  gh->skillbuyfirst();
  ASSERT_EQ(gh->Can->childCount(), before + 1);
  EXPECT_TRUE(gh->Can->child(before)->activeSelf());
  runSeconds(1.05);
  EXPECT_TRUE(gh->skilldialoge->activeSelf());
}

// --- Briefing and skip ---

using GameplayBriefingTest = LevelFixture;

TEST_F(GameplayBriefingTest, ConfirmationStartsPlayWithTheLevelsCamera) {
  struct Case {
    int level;
    bool cam1, cam2;
  };
  for (const Case c : {Case{3, false, true}, Case{4, true, false}}) {
    SCOPED_TRACE(c.level);
    // A fresh scene for each level, so that the cameras switched for level 3 do not carry over
    // into level 4.
    build();
    // Turned on beforehand, so that level 4 has to switch it off and cannot pass by finding it off
    // already.
    gh->cam2->setActive(true);
    startLevel(c.level);
    // Opened by hand because no time passes here for the scheduled briefing, and the confirmation
    // must be seen to close it.
    gh->ObjectiveDialog->setActive(true);
    gh->ObjectiveOkBtnClicked();
    EXPECT_EQ(gh->cam1->activeSelf(), c.cam1);
    EXPECT_EQ(gh->cam2->activeSelf(), c.cam2);
    EXPECT_TRUE(gh->timerIsRunning);
    EXPECT_TRUE(gh->isGameStart);
    EXPECT_FALSE(gh->ObjectiveDialog->activeSelf());
    EXPECT_TRUE(gh->GameplayButtons->activeSelf());
    EXPECT_TRUE(engine.logRecord().contains("Objective"));
  }
}

TEST_F(GameplayBriefingTest, FirstObjectivesPerLevel) {
  startLevel(2);
  // Hidden first, so that the confirmation itself has to show the targets. Level 7 below gets the
  // same preparation with the opposite result.
  level(2)->child(1)->setActive(false);
  gh->ObjectiveOkBtnClicked();
  EXPECT_FALSE(level(2)->child(0)->activeSelf());
  EXPECT_TRUE(level(2)->child(1)->activeSelf());
  for (auto* t : gh->tigers) {
    EXPECT_TRUE(t->get<vel::AnimalController>()->enabled());
    EXPECT_TRUE(markerOn(t));
    EXPECT_TRUE(t->child(9)->activeSelf());
  }

  // Level 7 marks the first target but leaves the target group as the scene has it.
  startLevel(7);
  level(7)->child(1)->setActive(false);
  gh->ObjectiveOkBtnClicked();
  EXPECT_FALSE(level(7)->child(1)->activeSelf());
  EXPECT_TRUE(markerOn(level(7)->child(1)->child(0)->child(0)));
  EXPECT_TRUE(level(7)->child(1)->child(0)->child(0)->child(4)->activeSelf());

  // Level 8 keeps its first objective under child 2 of the level, not in the target group at child
  // 1.
  startLevel(8);
  gh->ObjectiveOkBtnClicked();
  EXPECT_TRUE(level(8)->child(2)->activeSelf());
  EXPECT_TRUE(markerOn(level(8)->child(2)->child(0)));
  EXPECT_TRUE(level(8)->child(2)->child(0)->child(1)->activeSelf());
}

TEST_F(GameplayBriefingTest, SkipShowsTheIntroAndSchedulesTheBriefing) {
  struct Case {
    int level;
    double delay;
    bool race;
  };
  for (const Case c : {Case{3, 9, true}, Case{2, 4, false}}) {
    SCOPED_TRACE(c.level);
    startLevel(c.level);
    gh->skip();
    EXPECT_FALSE(gh->blackscreenText->activeSelf());
    EXPECT_TRUE(level(c.level)->child(0)->activeSelf());
    EXPECT_EQ(gh->race->activeSelf(), c.race);
    runSeconds(c.delay - 0.1);
    EXPECT_FALSE(gh->ObjectiveDialog->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(gh->ObjectiveDialog->activeSelf());
  }

  // The first-run path has no level: the briefing follows after 1 s.
  keys::write(keys::Tutorial, 0);
  // With the Tutorial key at 0 no level is set up and CL is null, so skip has no intro to show and
  // must not reach through it.
  start();
  gh->skip();
  runSeconds(1.05);
  EXPECT_TRUE(gh->ObjectiveDialog->activeSelf());
}

}  // namespace

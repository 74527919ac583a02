// What the level tells the player: why it was lost, the objective in the pause dialog, and
// level 3's race announcement.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/levels/end_script.h"
#include "game/profile/profile_keys.h"
#include "platform/components/box_collider.h"
#include "tests/game/play/level_fixture.h"

namespace {

using level_test::LevelFixture;

class GameplayNoticesTest : public LevelFixture {
 protected:
  // Level 3 with its race: a finish line that decides it and the rival tagged "Tiger2".
  void startRace() {
    build();
    finish = &building->create("FinishLine", nullptr);
    finish->add<vel::BoxCollider>().setTrigger(true);
    finish->add<EndScript>().Game = gh;
    finish->setPosition({0, 0, 500});  // far from the rival: only rivalArrives decides the race
    rival = &building->create("Rival", nullptr);
    rival->setTag("Tiger2");
    rival->add<vel::BoxCollider>();
    startLevel(3);
    gh->ObjectiveOkBtnClicked();
  }
  void rivalArrives() { engine.deliverTriggerEnter(*finish, *rival->get<vel::BoxCollider>()); }

  vel::GameObject* finish = nullptr;
  vel::GameObject* rival = nullptr;
};

// Each way of losing, played through the level's own rules, shows its line in the fail dialog.
TEST_F(GameplayNoticesTest, TheFailDialogSaysWhyTheLevelWasLost) {
  struct Case {
    const char* what;
    std::function<void()> lose;
    double seconds;  // until the failure's dialog is due
    const char* line;
  };
  const Case cases[] = {
      {"the timer runs out", [this] { gh->timeRemaining = 0.5f; }, 1.7,
       "Time ran out before the hunt was done."},
      {"a bite leaves less than 2 health",
       [this] {
         gh->currenthealth = 10;
         gh->DamageCall(9);
       },
       1.1, "Your health ran out."},
      {"a bite at 7 health or less",
       [this] {
         gh->currenthealth = 7;
         gh->DamageCall(1);
       },
       1.1, "Your health ran out."},
      {"stamina drains below 0", [this] { gh->stamina = 0.0001f; }, 0.1, "Your stamina ran out."},
      {"the rival crosses the line first", [this] { rivalArrives(); }, 3.1,
       "The rival won the race."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startRace();
    c.lose();
    runSeconds(c.seconds);
    ASSERT_TRUE(gh->FailDialog->activeSelf());
    EXPECT_EQ(gh->FailReasonText->text, c.line);
  }
}

TEST_F(GameplayNoticesTest, TheFirstCauseIsToldAndAFailureWithoutOneSaysNothing) {
  // The rival wins; while its "GameFail" is pending the cub is bitten down as well.
  startRace();
  rivalArrives();
  runSeconds(1);
  gh->currenthealth = 5;
  gh->DamageCall(4);
  runSeconds(1.1);  // the bite's failure comes first
  ASSERT_TRUE(gh->FailDialog->activeSelf());
  EXPECT_EQ(gh->FailReasonText->text, "The rival won the race.");

  // A failure bound in the scene names no cause: the line stays empty.
  startLevel(2);
  gh->ObjectiveOkBtnClicked();
  gh->FinalFail();
  ASSERT_TRUE(gh->FailDialog->activeSelf());
  EXPECT_EQ(gh->FailReasonText->text, "");
}

TEST_F(GameplayNoticesTest, ThePauseDialogShowsTheLevelsObjective) {
  for (int level : {1, 3, 15}) {
    SCOPED_TRACE(level);
    startLevel(level);
    gh->ObjectiveOkBtnClicked();
    runSeconds(1);
    gh->PauseBtnClicked();
    ASSERT_TRUE(gh->PauseDialog->activeSelf());
    EXPECT_EQ(gh->PauseObjectiveText->text, "Objective " + std::to_string(level));
  }
  // On the first run no level is set up: there is no objective to repeat.
  keys::write(keys::Tutorial, 0);
  start();
  gh->PauseBtnClicked();
  EXPECT_EQ(gh->PauseObjectiveText->text, "");
}

TEST_F(GameplayNoticesTest, Level3AnnouncesItsRaceWhenItStartsAndNoOtherLevelDoes) {
  startLevel(3);
  EXPECT_FALSE(gh->raceAnnouncement->activeSelf());
  gh->ObjectiveOkBtnClicked();  // the rival sets off
  EXPECT_TRUE(gh->raceAnnouncement->activeSelf());
  runSeconds(3.9);
  EXPECT_TRUE(gh->raceAnnouncement->activeSelf());
  runSeconds(0.2);
  EXPECT_FALSE(gh->raceAnnouncement->activeSelf());

  startLevel(2);
  gh->ObjectiveOkBtnClicked();
  EXPECT_FALSE(gh->raceAnnouncement->activeSelf());
}

}  // namespace

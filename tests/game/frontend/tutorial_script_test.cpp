// The tutorial prompts on a small screen built in code: four controls with their hands.
#include "game/frontend/tutorial_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/register_game_components.h"
#include "platform/components/text.h"
#include "platform/object.h"
#include "tests/support/game_fixture.h"

namespace {

// Drives the tutorial through its confirm and skip handlers and checks which controls, hands and
// prompt are shown after each step. Controls stay visible once revealed, while only the current
// step's hand is shown. Both the last confirmation and a skip store the tutorial as done, show the
// loading object and leave a delayed scene restart pending.
class TutorialScriptTest : public vel::test::SceneFixture {
 protected:
  TutorialScriptTest() : SceneFixture("Tiger Scene") {
    vel::GameObject& ui = scene->create("TutorialUI", nullptr);
    tut = &ui.add<TutorialScript>();
    // Btns, Hands and DisplayObjectives run in parallel: index k is step k in all three. Controls
    // and hands start hidden, so a visible one was shown by the script.
    for (int k = 0; k < 4; ++k) {
      vel::GameObject& b = scene->create("Control" + std::to_string(k), &ui);
      vel::GameObject& h = scene->create("Hand" + std::to_string(k), &ui);
      b.setActive(false);
      h.setActive(false);
      tut->Btns.push_back(&b);
      tut->Hands.push_back(&h);
      tut->DisplayObjectives.push_back("Prompt " + std::to_string(k));
    }
    prompt = &scene->create("Prompt", &ui).add<vel::Text>();
    prompt->text = "Prompt 0";
    tut->Displaytext = prompt;
    tut->Loading = &scene->create("Loading", &ui);
    tut->Loading->setActive(false);
  }
  TutorialScript* tut = nullptr;
  vel::Text* prompt = nullptr;
};

TEST_F(TutorialScriptTest, FourControlsTakeThreeConfirmationsAndTheFourthEnds) {
  start();
  EXPECT_EQ(tut->count, 0);
  EXPECT_EQ(shown(tut->Btns), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(shown(tut->Hands), (std::vector<bool>{true, false, false, false}));

  tut->OkbtnClicked();
  tut->OkbtnClicked();
  EXPECT_EQ(shown(tut->Btns), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(shown(tut->Hands), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(prompt->text, "Prompt 2");
  tut->OkbtnClicked();
  EXPECT_EQ(tut->count, 3);
  EXPECT_EQ(shown(tut->Btns), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(shown(tut->Hands), (std::vector<bool>{false, false, false, true}));
  // Reaching the last step is not yet completion; the key is written only by the confirmation made
  // on that step.
  EXPECT_FALSE(engine.profileStore().hasKey("Tutorial"));

  tut->OkbtnClicked();
  EXPECT_EQ(tut->count, 3);
  EXPECT_EQ(engine.profileStore().getInt("Tutorial", 0), 1);
  EXPECT_TRUE(tut->Loading->activeSelf());
  EXPECT_EQ(tut->pendingCalls("restartScene"), 1);
}

TEST_F(TutorialScriptTest, SkipAtStepZeroMarksItDoneAndReloadsAfterFourPointEightSeconds) {
  start();
  tut->skipbtnclicked();
  EXPECT_EQ(engine.profileStore().getInt("Tutorial", 0), 1);
  EXPECT_TRUE(tut->Loading->activeSelf());
  EXPECT_EQ(shown(tut->Btns), (std::vector<bool>{true, false, false, false}));
  // The delay of 4.8 s is 288 frames at 60 a second, so the call is checked one frame before it is
  // due and again one frame after.
  engine.runFrames(287);  // 4.783 s
  EXPECT_EQ(tut->pendingCalls("restartScene"), 1);
  engine.runFrames(2);
  EXPECT_EQ(tut->pendingCalls("restartScene"), 0);
}

TEST_F(TutorialScriptTest, PromptsShorterThanTheControlsAreNoFault) {
  // Four controls now face two prompts and three hands: step 2 has no prompt, and step 3 has
  // neither prompt nor hand. The number of controls still sets the number of steps.
  tut->DisplayObjectives.resize(2);
  tut->Hands.resize(3);
  start();
  for (int i = 0; i < 3; ++i) tut->OkbtnClicked();
  EXPECT_EQ(tut->count, 3);
  EXPECT_TRUE(tut->Btns[3]->activeSelf());
  EXPECT_EQ(prompt->text, "Prompt 1");  // steps without a prompt keep the last one
}

}  // namespace

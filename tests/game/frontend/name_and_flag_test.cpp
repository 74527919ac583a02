// The name and flag panel on a small menu built in code: the menu's flag images and name text
// (its own hooks off) and the panel's marks, name field and OK control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/frontend/enter_name_and_flag_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/register_game_components.h"
#include "platform/components/button.h"
#include "platform/components/input_field.h"
#include "platform/components/text.h"
#include "platform/object.h"
#include "tests/support/game_fixture.h"

namespace {

// Follows a flag and a name from the panel into the profile and back onto the menu. Picking a flag
// moves the panel's mark and counts the pick; a frame then decides whether OK can be pressed;
// pressing it stores flag, name and tutorial state and refreshes the menu through Handler. The
// constructor builds the whole scene, so a test only has to store profile values before start()
// and act afterwards.
class NameAndFlagTest : public vel::test::SceneFixture {
 protected:
  NameAndFlagTest() : SceneFixture("MainMenu") {
    menu = &scene->create("MenuManager", nullptr).add<MainMenuScript>();
    // With the menu's own hooks off, the name and flag seen after the start must come through the
    // panel's use of Handler.
    menu->setEnabled(false);
    menu->NameText = &scene->create("NameText", nullptr).add<vel::Text>();
    vel::GameObject& panelObject = scene->create("NamePanel", nullptr);
    panel = &panelObject.add<EnterNameAndFlagScript>();
    panel->Handler = menu;
    for (int i = 0; i < 4; ++i) {
      vel::GameObject& flag = scene->create("Flag" + std::to_string(i), nullptr);
      // The flag images start off, so a lit one shows that the code chose it.
      flag.setActive(false);
      menu->Flag.push_back(&flag);
      vel::GameObject& mark = scene->create("Mark" + std::to_string(i), &panelObject);
      panel->Flags.push_back(&mark);
    }
    vel::GameObject& input = scene->create("Name", &panelObject);
    field = &input.add<vel::InputField>();
    panel->InputField = &input;
    vel::GameObject& okObject = scene->create("OK", &panelObject);
    ok = &okObject.add<vel::Button>();
    panel->OKBtn = &okObject;
  }
  MainMenuScript* menu = nullptr;
  EnterNameAndFlagScript* panel = nullptr;
  vel::InputField* field = nullptr;
  vel::Button* ok = nullptr;
};

TEST_F(NameAndFlagTest, AnEmptyProfileShowsAbcAndFlagZero) {
  start();
  EXPECT_EQ(menu->NameText->text, "abc");
  EXPECT_EQ(shown(menu->Flag), (std::vector<bool>{true, false, false, false}));
}

TEST_F(NameAndFlagTest, OkNeedsAFlagPickedHereAndANonEmptyName) {
  // Stored before the start so that the panel could see it. OK still stays off with a name typed,
  // because only picks made on this panel count.
  engine.profileStore().setInt("Flag", 2);  // a flag stored earlier does not count
  start();
  engine.runFrames(1);
  EXPECT_FALSE(ok->interactable);
  field->type("Sultana");
  engine.runFrames(1);
  EXPECT_FALSE(ok->interactable);
  // The other half of the condition: a flag is picked but the name is empty. Each change needs a
  // frame before the button is checked, since its state is refreshed per frame.
  field->type("");
  panel->EnterNamesFlags(0);
  engine.runFrames(1);
  EXPECT_FALSE(ok->interactable);
  field->type("Sultana");
  engine.runFrames(1);
  EXPECT_TRUE(ok->interactable);
}

TEST_F(NameAndFlagTest, FlagsThreeThenOneStoreOneWithTheNameAndEndTheTutorial) {
  start();
  // The second pick replaces the first: mark 3 goes off, mark 1 comes on, and only 1 is stored.
  panel->EnterNamesFlags(3);
  panel->EnterNamesFlags(1);
  EXPECT_EQ(shown(panel->Flags), (std::vector<bool>{false, true, false, false}));
  field->type("Raja");
  panel->OkBtnClicked();
  EXPECT_EQ(engine.profileStore().getInt("Flag", -1), 1);
  EXPECT_EQ(engine.profileStore().getString("Name", ""), "Raja");
  EXPECT_EQ(engine.profileStore().getInt("Tutorial", 0), 1);
  EXPECT_EQ(shown(menu->Flag), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(menu->NameText->text, "Raja");
}

TEST_F(NameAndFlagTest, AFlagNumberWithoutAMarkIsNoFault) {
  start();
  // Nine is past the four marks, so all marks go off, yet it counts as a pick. OK then stores 9
  // unchanged, and the menu, having no image 9, shows none.
  panel->EnterNamesFlags(9);
  EXPECT_EQ(panel->Count, 1);
  EXPECT_EQ(shown(panel->Flags), (std::vector<bool>{false, false, false, false}));
  field->type("Raja");
  panel->OkBtnClicked();
  EXPECT_EQ(engine.profileStore().getInt("Flag", -1), 9);
  EXPECT_EQ(shown(menu->Flag), (std::vector<bool>{false, false, false, false}));
}

}  // namespace

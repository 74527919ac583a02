// The shipped menu scene's animal shop and balances. A picked animal is the one on the stand,
// named under it. Every operation that changes the cash or the
// diamonds leaves every balance text of every screen showing the stored value, and every
// operation that spends refuses what the balance does not cover, so no balance goes below
// zero. The operations are called as the scene's controls call them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/services/recording_services.h"
#include "game/frontend/car_selection_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/frontend/skill_selection.h"
#include "game/profile/profile_keys.h"
#include "game/register_game_components.h"
#include "platform/components/text.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "tests/support/game_fixture.h"

namespace {

class MenuBalancesTest : public vel::test::GameTest {
 protected:
  MenuBalancesTest() : engine(config()) {
    vel::registerEngineComponents(engine.registry());
    vel::registerGameComponents(engine.registry());
    engine.logRecord().disableSink();
    engine.adsService().setReady(vel::AdKind::Rewarded, true);
    engine.adsService().setRewardedWatched(true);
  }

  static vel::EngineConfig config() {
    vel::EngineConfig c;
    c.scenesDir = VELLICOR_SCENES_DIR;
    return c;
  }

  // The menu with `cash` and `diamonds`, its intro skipped.
  void openMenu(int cash, int diamonds) {
    keys::write(keys::Cash, cash);
    keys::write(keys::Diamond, diamonds);
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("MainMenu", error)) << error;
    menu = vel::scene::find<MainMenuScript>();
    shop = vel::scene::find<CarSelectionScript>();
    skills = vel::scene::find<SkillSelection>();
    ASSERT_TRUE(menu && shop && skills);
    menu->MainStart();
    engine.runFrames(2);
  }

  // Every text of the scene that shows a balance, found by its object's name, so a balance
  // text that no component lists is caught too.
  std::vector<vel::Text*> textsNamed(const std::string& name) {
    std::vector<vel::Text*> found;
    for (vel::Component* c : vel::scene::componentsOf(vel::Text::bindings()))
      if (c->object().name() == name) found.push_back(static_cast<vel::Text*>(c));
    return found;
  }

  void expectEveryBalanceShown() {
    const auto cash = textsNamed("CashText"), diamonds = textsNamed("DiamondText");
    ASSERT_EQ(cash.size(), 3u);      // the top bar, the upgrades and the animal shop
    ASSERT_EQ(diamonds.size(), 3u);  // the top bar, the bank and the skill shop
    for (vel::Text* t : cash)
      EXPECT_EQ(t->text, std::to_string(keys::read(keys::Cash))) << t->object().path();
    for (vel::Text* t : diamonds)
      EXPECT_EQ(t->text, std::to_string(keys::read(keys::Diamond))) << t->object().path();
  }

  vel::Engine engine;
  MainMenuScript* menu = nullptr;
  CarSelectionScript* shop = nullptr;
  SkillSelection* skills = nullptr;
};

struct Operation {
  const char* name;
  std::function<void(MainMenuScript&, CarSelectionScript&, SkillSelection&)> run;
};

void buyAnimal(CarSelectionScript& shop, int n) {
  shop.PlayerTextureBtnClicked(n);
  shop.BuyButtonClicked();
  shop.YesButtonClickedBuyDialog();
}

// What each spending control costs in the shipped menu from a fresh profile.
struct Spending {
  Operation op;
  const keys::IntKey* balance;
  int price;
};

const std::vector<Spending>& spendings() {
  static const std::vector<Spending> all = {
      {{"animal 3", [](auto&, auto& shop, auto&) { buyAnimal(shop, 3); }}, &keys::Cash, 1000},
      {{"health upgrade", [](auto& menu, auto&, auto&) { menu.HealthAttributeBtnClicked(); }},
       &keys::Cash,
       100},
      {{"defence upgrade", [](auto& menu, auto&, auto&) { menu.DefenceAttributeBtnClicked(); }},
       &keys::Cash,
       100},
      {{"attack upgrade", [](auto& menu, auto&, auto&) { menu.AttackAttributeBtnClicked(); }},
       &keys::Cash,
       100},
      {{"skill 1 in the skill shop",
        [](auto&, auto&, auto& skills) {
          skills.checkskillstatus(1);
          skills.buyskillbtnclicked();
        }},
       &keys::Diamond,
       50},
      {{"skill 2 in the animal shop",
        [](auto&, auto& shop, auto&) {
          shop.checkskillstatus(2);
          shop.buyskillbtnclicked();
        }},
       &keys::Diamond,
       100},
  };
  return all;
}

TEST_F(MenuBalancesTest, EveryBalanceTextShowsEveryChangeAtOnce) {
  const std::vector<Operation> changes = {
      {"gift chest", [](auto& menu, auto&, auto&) { menu.GiftBtnClicked(); }},
      {"bank cash", [](auto& menu, auto&, auto&) { menu.AddCash(1000); }},
      {"bank diamonds", [](auto& menu, auto&, auto&) { menu.AddDiamond(50); }},
      {"shop video", [](auto&, auto& shop, auto&) { shop.VideoButtonClicked(); }},
  };
  std::vector<Operation> all = changes;
  for (const Spending& s : spendings()) all.push_back(s.op);
  // Last: it owns every animal and skill afterwards.
  all.push_back({"unlock everything", [](auto&, auto& shop, auto&) { shop.UnlockEverything(); }});
  for (const Operation& op : all) {
    SCOPED_TRACE(op.name);
    openMenu(6000, 400);
    const int cash = keys::read(keys::Cash), diamonds = keys::read(keys::Diamond);
    op.run(*menu, *shop, *skills);
    EXPECT_TRUE(keys::read(keys::Cash) != cash || keys::read(keys::Diamond) != diamonds)
        << "the operation changed no balance";
    expectEveryBalanceShown();
  }
}

TEST_F(MenuBalancesTest, EverySpendingRefusesWhatTheBalanceDoesNotCover) {
  for (const Spending& s : spendings()) {
    SCOPED_TRACE(s.op.name);
    for (int balance : {0, s.price - 1, s.price}) {
      SCOPED_TRACE(balance);
      openMenu(s.balance == &keys::Cash ? balance : 0, s.balance == &keys::Diamond ? balance : 0);
      s.op.run(*menu, *shop, *skills);
      EXPECT_EQ(keys::read(*s.balance), balance < s.price ? balance : 0);
      EXPECT_GE(engine.profileStore().getInt(keys::Cash.name, 0), 0);
      EXPECT_GE(engine.profileStore().getInt(keys::Diamond.name, 0), 0);
    }
  }
}

// The buy dialog offers the animal whose price it checked: picking another animal behind it
// changes nothing about what Yes buys.
TEST_F(MenuBalancesTest, YesBuysTheAnimalTheDialogOffered) {
  openMenu(1000, 0);
  shop->PlayerTextureBtnClicked(3);
  shop->BuyButtonClicked();
  EXPECT_EQ(shop->BuyDialogText->text, "Buy Gold for 1000 cash?");
  shop->PlayerTextureBtnClicked(5);  // 5000 cash
  shop->YesButtonClickedBuyDialog();
  EXPECT_EQ(keys::read(keys::Cash), 0);
  EXPECT_EQ(keys::read(keys::busStatusKey(3)), 1);
  EXPECT_EQ(keys::read(keys::busStatusKey(5)), 0);
  EXPECT_EQ(keys::read(keys::SelectedBus), 3);
  EXPECT_EQ(shop->currentBus, 3);  // the bought animal is on the stand
  EXPECT_EQ(shop->AnimalNameText->text, "Gold");
  expectEveryBalanceShown();

  // The cash checked when the dialog opened is checked again at Yes.
  openMenu(2500, 0);
  shop->PlayerTextureBtnClicked(4);
  shop->BuyButtonClicked();
  keys::write(keys::Cash, 400);  // spent meanwhile
  shop->YesButtonClickedBuyDialog();
  EXPECT_EQ(keys::read(keys::Cash), 400);
  EXPECT_EQ(keys::read(keys::busStatusKey(4)), 0);
  EXPECT_TRUE(shop->NotEnoughCashDialog->activeSelf());

  // An animal unlocked behind the dialog is not paid for.
  keys::write(keys::Cash, 5000);
  shop->PlayerTextureBtnClicked(4);
  shop->BuyButtonClicked();
  shop->UnlockAllWolfs();
  shop->YesButtonClickedBuyDialog();
  EXPECT_EQ(keys::read(keys::Cash), 5000);

  // Yes without an offer (the dialog declined) buys nothing.
  for (int n : {4, 5}) keys::write(keys::busStatusKey(n), 0);
  keys::write(keys::Cash, 5000);
  shop->PlayerTextureBtnClicked(5);
  shop->BuyButtonClicked();
  shop->NoButtonClickedBuyDialog();
  shop->YesButtonClickedBuyDialog();
  EXPECT_EQ(keys::read(keys::Cash), 5000);
  EXPECT_EQ(keys::read(keys::busStatusKey(5)), 0);
}

TEST_F(MenuBalancesTest, APickedAnimalStandsInViewWithItsName) {
  openMenu(0, 0);
  const char* names[] = {"Amber", "Snow", "Gold", "Shadow", "Ember"};
  EXPECT_EQ(shop->AnimalNameText->text, "Amber");
  for (int n : {5, 3, 1}) {
    SCOPED_TRACE(n);
    shop->PlayerTextureBtnClicked(n);
    engine.runFrames(600);  // the camera's flight
    EXPECT_FALSE(shop->ismove);
    EXPECT_LT(vel::distance(shop->Cam->position(), shop->CamPoints[n - 1]->position()), 0.011f);
    EXPECT_EQ(shop->AnimalNameText->text, names[n - 1]);
  }
  shop->PlayerTextureBtnClicked(4);
  shop->BackBtnClicked();  // back on the selected animal's stand
  engine.runFrames(600);
  EXPECT_LT(vel::distance(shop->Cam->position(), shop->CamPoints[0]->position()), 0.011f);
  EXPECT_EQ(shop->AnimalNameText->text, "Amber");
}

}  // namespace

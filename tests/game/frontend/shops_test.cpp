// The animal shop and the skill shop on a small menu built in code: one menu object carrying
// the menu, the level selection (both with their own hooks off) and the animal shop; five
// animals with their camera points; the skill shop screen beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/frontend/car_selection_script.h"
#include "game/frontend/level_selection_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/frontend/skill_selection.h"
#include "game/levels/destroy_script.h"
#include "game/register_game_components.h"
#include "platform/components/text.h"
#include "platform/object.h"
#include "tests/support/game_fixture.h"

namespace {

// Runs the animal shop and the skill shop against a real profile, analytics and ads service held
// by the engine. Tests build a shop, write the profile, start the scene and then call the button
// handlers, comparing stored values with what the screen shows. Browsing, buying and unlocking
// share the profile's Bus, Cash and Diamond values, so the effect of one handler is visible to the
// next. Camera flight, video controls and the self-destroying notices advance only with frames,
// which the tests run explicitly.
class ShopsTest : public vel::test::SceneFixture {
 protected:
  ShopsTest() : SceneFixture("MainMenu") {}

  vel::Text* text(const std::string& name, vel::GameObject* parent = nullptr) {
    return &object(name, parent).add<vel::Text>();
  }
  // Builds the menu object with the animal shop; `prices` and `points` entries are used.
  void buildAnimalShop(std::size_t prices = 5, std::size_t points = 5) {
    // The three components share one object because UnlockEverything reaches the menu's NoAds and
    // the level selection's UnlockAllLevels there. Their hooks are off, so they act only when
    // called.
    vel::GameObject& menuObject = object("MenuManager");
    menu = &menuObject.add<MainMenuScript>();
    menu->setEnabled(false);
    levels = &menuObject.add<LevelSelectionScript>();
    levels->setEnabled(false);
    car = &menuObject.add<CarSelectionScript>();
    vel::GameObject& ui = object("Canvas");
    car->cashText = {text("CashText", &ui), text("ShopCashText", &ui)};
    car->Diamondtext = {text("DiamondText", &ui)};
    car->BuyButton = &object("BuyButton", &ui);
    car->Locked = &object("Locked", &ui);
    car->VehiclePriceText = text("PriceText", &ui);
    // A marker text: finding it empty after the start proves that the shop cleared it for an owned
    // animal.
    car->VehiclePriceText->text = "untouched";
    car->BuyDialog = &object("BuyDialog", &ui, false);
    car->NotEnoughCashDialog = &object("NotEnoughCashDialog", &ui, false);
    car->VideoButton = &object("VideoButton", &ui);
    car->VideoBtnShop = &object("VideoBtnShop", &ui);
    // Prices are indexed from 0 and animals numbered from 1, so animal 3 costs price[2], 1000, and
    // animal 4 costs 2000. The table has five entries, so the prices argument must not exceed 5.
    const std::int32_t price[] = {0, 0, 1000, 2000, 3000};
    for (std::size_t i = 0; i < prices; ++i) car->WolfPrices.push_back(price[i]);
    for (int n = 1; n <= 5; ++n) car->Wolf.push_back(&object("Animal" + std::to_string(n)));
    car->Cam = &object("Main Camera");
    for (std::size_t i = 0; i < points; ++i) {
      vel::GameObject& p = object("CamPoint" + std::to_string(i + 1));
      // Each point lies 10 further along x and is turned 20 degrees more, so position and rotation
      // both tell which animal the camera has reached.
      p.setLocalPosition({10.0f * static_cast<float>(i), 2, -5});
      p.setLocalRotation(vel::Quat::fromEuler({0, 20.0f * static_cast<float>(i), 0}));
      car->CamPoints.push_back(&p);
    }
    car->SelectBTN = &object("SelectButton", &ui);
    car->Unlocked = {&object("UnlockAnimals", &ui)};
    car->UnlockedSkill = &object("UnlockSkills", &ui);
    car->UnlockedEverythingBtn = &object("UnlockEverything", &ui);
    car->RightButton = &object("RightButton", &ui);
    buildSkillFields(*car, ui);
  }
  template <class Shop>
  void buildSkillFields(Shop& s, vel::GameObject& ui) {
    // Starts off, so seeing it on after checkskillstatus shows that the skill was offered for
    // sale.
    s.buyskillbtn = &object("BuySkill", &ui, false);
    s.skillpricettext = text("SkillPrice", &ui);
    // Indexed by skill number. Skill 0 costs nothing and is not offered for sale.
    s.skillprice = {0, 20, 40, 60, 80};
    for (int i = 0; i < 5; ++i)
      s.skilllocked.push_back(&object("SkillLock" + std::to_string(i), &ui));
    // The original notice stays inactive, so its DestroyScript does not run and it can be copied
    // repeatedly. The position lets a test check that a copy keeps its place.
    vel::GameObject& notice = object("NotEnough", &ui, false);
    notice.setPosition({3, 4, 0});
    notice.add<DestroyScript>();
    s.NotEnoughText = &notice;
    s.Can = &ui;
  }
  // The fallback of -99 differs from the values the shops store, so a missing key cannot pass for
  // a stored 0.
  std::int32_t stored(const char* key, std::int32_t fallback = -99) {
    return engine.profileStore().getInt(key, fallback);
  }
  // Compares whole lines, because the shop logs bare numbers and a search for "1" would also hit
  // other messages.
  std::size_t linesEqualTo(const std::string& line) {
    std::size_t n = 0;
    for (const std::string& l : engine.logRecord().lines())
      if (l == line) ++n;
    return n;
  }
  MainMenuScript* menu = nullptr;
  LevelSelectionScript* levels = nullptr;
  CarSelectionScript* car = nullptr;
};

TEST_F(ShopsTest, AnEmptyProfileOpensOnAnimalOneOwnedAtItsCameraPoint) {
  buildAnimalShop();
  // The start has to set the time scale back to 1, as if the menu had been opened from a paused
  // game.
  engine.setTimeScale(0);
  start();
  EXPECT_EQ(car->currentBus, 1);
  EXPECT_TRUE(car->SelectBTN->activeSelf());
  EXPECT_FALSE(car->Locked->activeSelf());
  EXPECT_FALSE(car->BuyButton->activeSelf());
  EXPECT_EQ(car->VehiclePriceText->text, "");
  EXPECT_EQ(stored("SelectedBus"), 1);
  EXPECT_EQ(engine.timeScale(), 1);
  EXPECT_EQ(car->Cam->position(), (vel::Vec3{0, 2, -5}));
}

TEST_F(ShopsTest, ArrowsCycleOverOneToFourAndBrowsingSelectsOwnedAnimalsAtOnce) {
  buildAnimalShop();
  // Owning animal 3 but not 4 lets the left arrow pass through one locked and one owned animal.
  engine.profileStore().setInt("Bus3Status", 1);
  start();
  car->LeftButtonClicked();  // 1 -> 4, locked: the selection stays
  EXPECT_EQ(car->currentBus, 4);
  EXPECT_TRUE(car->RightButton->activeSelf());
  EXPECT_TRUE(car->Locked->activeSelf());
  EXPECT_EQ(car->VehiclePriceText->text, "2000");
  EXPECT_EQ(stored("SelectedBus"), 1);
  car->BuyButtonClicked();  // no cash: the dialog says so, nothing else changes
  EXPECT_TRUE(car->NotEnoughCashDialog->activeSelf());
  EXPECT_EQ(stored("SelectedBus"), 1);

  car->LeftButtonClicked();  // 4 -> 3, owned: selected at once
  EXPECT_EQ(car->currentBus, 3);
  EXPECT_EQ(stored("SelectedBus"), 3);
  EXPECT_EQ(car->VehiclePriceText->text, "");
  car->RightButtonClicked();
  car->RightButtonClicked();  // 4 -> 1: the right arrow hides on animal 1
  EXPECT_EQ(car->currentBus, 1);
  EXPECT_FALSE(car->RightButton->activeSelf());
  EXPECT_EQ(linesEqualTo("4"), 2u);  // each arrow logs the new number: 4, 3, 4, 1
  EXPECT_EQ(linesEqualTo("1"), 1u);

  car->PlayerTextureBtnClicked(5);  // from 5 the arrows lead to 4 and 1
  car->RightButtonClicked();
  EXPECT_EQ(car->currentBus, 1);
  car->PlayerTextureBtnClicked(5);
  car->LeftButtonClicked();
  EXPECT_EQ(car->currentBus, 4);
}

TEST_F(ShopsTest, AStoredStatusOfTwoLeavesTheDisplayAsThePreviousAnimalLeftIt) {
  buildAnimalShop();
  // Status 2 is neither locked (0) nor owned (1). Coming from locked animal 3, the lock and the
  // price 1000 remain; coming from owned animal 2, the select button remains and 2 stays selected.
  engine.profileStore().setInt("Bus4Status", 2);
  engine.profileStore().setInt("Bus3Status", 0);
  start();
  car->PlayerTextureBtnClicked(3);  // locked
  car->PlayerTextureBtnClicked(4);  // status 2: untouched
  EXPECT_TRUE(car->Locked->activeSelf());
  EXPECT_EQ(car->VehiclePriceText->text, "1000");
  car->PlayerTextureBtnClicked(2);
  car->PlayerTextureBtnClicked(4);
  EXPECT_TRUE(car->SelectBTN->activeSelf());
  EXPECT_EQ(stored("SelectedBus"), 2);
}

TEST_F(ShopsTest, BuyingAnAnimalPaysItsPriceAndSelectsIt) {
  buildAnimalShop();
  // Exactly the price of animal 3, so the check must accept equality and the purchase must leave
  // 0.
  engine.profileStore().setInt("Cash", 1000);
  start();
  car->PlayerTextureBtnClicked(3);
  car->BuyButtonClicked();  // exactly the price: the dialog opens
  ASSERT_TRUE(car->BuyDialog->activeSelf());
  car->NoButtonClickedBuyDialog();  // declined: nothing bought, selection kept
  EXPECT_EQ(stored("SelectedBus"), 1);
  EXPECT_EQ(stored("Bus3Status", 0), 0);
  car->BuyButtonClicked();
  car->YesButtonClickedBuyDialog();
  EXPECT_FALSE(car->BuyDialog->activeSelf());
  EXPECT_EQ(stored("Bus3Status"), 1);
  EXPECT_EQ(stored("Cash"), 0);
  EXPECT_EQ(car->cashText[1]->text, "0");
  EXPECT_EQ(stored("SelectedBus"), 3);
  EXPECT_TRUE(car->SelectBTN->activeSelf());

  car->SelectButtonClicked();
  std::vector<std::string> names;
  for (const auto& e : engine.analyticsService().entries()) names.emplace_back(e.name);
  // The names are compared exactly, including the trailing space in the first and the different
  // capitals, and in the order sent.
  EXPECT_EQ(names, (std::vector<std::string>{"Screen 2 level Selection Start ",
                                             "Screen 2 Level Selection"}));
}

TEST_F(ShopsTest, TheCameraFliesToTheShownAnimalAndStopsWithinOneHundredth) {
  buildAnimalShop();
  start();
  car->RightButtonClicked();  // to animal 2, at x = 10, turned 20 degrees
  EXPECT_TRUE(car->ismove);
  engine.runFrames(1);
  // One frame closes 2 x (1/60) of the gap.
  EXPECT_NEAR(car->Cam->position().x, 10.0f / 30.0f, 1e-4f);
  int frames = 1;
  // If each frame closes a thirtieth of the gap, 10 x (29/30)^n falls to 0.01 after about 204
  // frames. The limit of 2000 only keeps a flight that never ends from hanging the test.
  while (car->ismove && frames < 2000) {
    engine.runFrames(1);
    ++frames;
  }
  EXPECT_FALSE(car->ismove);
  EXPECT_LE(vel::distance(car->Cam->position(), car->CamPoints[1]->position()), 0.01f);
  // Turning at the same rate leaves about 0.02 of the 20 degrees at that point, inside the
  // tolerance of 0.05.
  EXPECT_NEAR(car->Cam->rotation().euler().y, 20, 0.05f);
}

TEST_F(ShopsTest, TheVideoPaysFiveHundredOnlyWhenWatchedAndItsControlsFollowNoAds) {
  buildAnimalShop();
  start();
  car->VideoButtonClicked();
  EXPECT_EQ(stored("Cash"), 500);
  EXPECT_EQ(car->cashText[0]->text, "500");
  engine.adsService().setRewardedWatched(false);
  car->VideoButtonClicked();  // closed early: nothing
  EXPECT_EQ(stored("Cash"), 500);

  engine.profileStore().setInt("NoAds", 1);
  // The controls react to NoAds in a frame, not when the value is written.
  engine.runFrames(1);
  EXPECT_FALSE(car->VideoButton->activeSelf());
  EXPECT_FALSE(car->VideoBtnShop->activeSelf());
  // The video counts as watched again, so the missing payment can only come from NoAds.
  engine.adsService().setRewardedWatched(true);
  car->VideoButtonClicked();  // ads off: no video
  EXPECT_EQ(stored("Cash"), 500);
  engine.profileStore().setInt("NoAds", 0);
  // NoAds is cleared and the video made unavailable before the same frame, so that frame has no
  // reason to bring the hidden controls back.
  engine.adsService().setReady(vel::AdKind::Rewarded, false);
  engine.runFrames(1);  // no video ready: the controls stay as they are
  EXPECT_FALSE(car->VideoButton->activeSelf());
}

TEST_F(ShopsTest, UnlockingAllAnimalsEndsOnFiveAndUnlockingEverythingPaysEachTime) {
  buildAnimalShop();
  start();
  car->PlayerTextureBtnClicked(2);
  car->UnlockAllWolfs();
  EXPECT_EQ(stored("SelectedBus"), 5);
  // Unlocking stores 5 as the selection but does not move the display, which stays on animal 2.
  // The shown and the stored animal can therefore differ.
  EXPECT_EQ(car->currentBus, 2);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(stored(("Bus" + std::to_string(n) + "Status").c_str()), 1);
  EXPECT_FALSE(car->Unlocked[0]->activeSelf());

  // Nothing blocks a second call: each one adds 50000 cash and 5000 diamonds, giving 100000 and
  // 10000.
  car->UnlockEverything();
  car->UnlockEverything();
  EXPECT_EQ(stored("Cash"), 100000);
  EXPECT_EQ(stored("Diamond"), 10000);
  EXPECT_EQ(car->Diamondtext[0]->text, "10000");
  EXPECT_EQ(stored("EverythingBought"), 1);
  EXPECT_EQ(stored("NoAds"), 1);           // the menu's NoAds on the same object
  EXPECT_EQ(stored("totalLevels"), 15);    // the level selection's UnlockAllLevels
  EXPECT_EQ(stored("UnlockedSkills"), 1);  // UnlockAllPowers
  for (int s = 0; s < 5; ++s) EXPECT_FALSE(car->skilllocked[s]->activeSelf());
  EXPECT_EQ(car->skilln, 4);
  EXPECT_FALSE(car->UnlockedEverythingBtn->activeSelf());
}

TEST_F(ShopsTest, ShortPriceAndCameraListsWarnOnceAndIndexNothingOutOfRange) {
  // Three prices cover animals 1 to 3 and two camera points cover animals 1 and 2, so the stored
  // animal 4 has neither.
  buildAnimalShop(3, 2);
  engine.profileStore().setInt("SelectedBus", 4);
  // More than enough for any price, so the purchase is refused for the missing price and not for
  // lack of cash.
  engine.profileStore().setInt("Cash", 99999);
  start();
  EXPECT_EQ(logged("CarSelectionScript.WolfPrices has 3 entries"), 1u);
  EXPECT_EQ(logged("CarSelectionScript.CamPoints has 2 entries"), 1u);
  EXPECT_EQ(car->VehiclePriceText->text, "");
  car->BuyButtonClicked();
  EXPECT_FALSE(car->BuyDialog->activeSelf());
  car->RightButtonClicked();  // to 1: a camera point exists
  car->LeftButtonClicked();   // to 4: none; the flight stops
  // With no point to fly to, the flight begun towards animal 1 must not go on, so ismove has to be
  // off after these frames.
  engine.runFrames(2);
  EXPECT_FALSE(car->ismove);
}

// --- The skill shop, on its own screen and in the animal shop ---

TEST_F(ShopsTest, SkillShopSellsWithDiamondsAndCopiesTheNoticeOncePerPress) {
  vel::GameObject& ui = object("SkillCanvas");
  auto& shop = object("SkillShop").add<SkillSelection>();
  buildSkillFields(shop, ui);
  // This shop has a single diamond text where the animal shop has a list, so it is set outside the
  // shared helper.
  shop.Diamondtext = text("Diamonds", &ui);
  engine.profileStore().setInt("Diamond", 20);
  // The two key families count differently: SkillPrice2 belongs to index 2, but the lock of index
  // 2 is SkillLocked3, one higher.
  engine.profileStore().setInt("SkillPrice2", 30);  // a stored price replaces the designer's
  engine.profileStore().setInt("SkillLocked3", 2);  // skill 2 stored 2: no sale, lock stays
  engine.profileStore().setInt("SkillLocked2", 0);
  start();
  EXPECT_EQ(shop.skillprice[2], 30);
  EXPECT_TRUE(shop.skilllocked[2]->activeSelf());
  shop.checkskillstatus(2);
  EXPECT_FALSE(shop.buyskillbtn->activeSelf());
  shop.checkskillstatus(0);
  EXPECT_FALSE(shop.buyskillbtn->activeSelf());

  shop.checkskillstatus(3);  // 60 diamonds: three presses, three notices
  EXPECT_TRUE(shop.buyskillbtn->activeSelf());
  EXPECT_EQ(shop.skillpricettext->text, "60");
  // Copies are added after the existing children, so the old count is also the index of the first
  // new notice.
  const std::size_t before = ui.childCount();
  for (int i = 0; i < 3; ++i) shop.buyskillbtnclicked();
  EXPECT_EQ(ui.childCount(), before + 3);
  EXPECT_TRUE(ui.child(before)->activeSelf());
  EXPECT_EQ(ui.child(before)->position(), (vel::Vec3{3, 4, 0}));
  EXPECT_EQ(engine.profileStore().getInt("Diamond", 0), 20);
  // Seventy frames of 1/60 second are about 1.17 seconds, enough for the one-second life of the
  // copies.
  engine.runFrames(70);  // each copy destroys itself a second after it starts
  EXPECT_EQ(ui.childCount(), before);

  // Skill 1 costs 20, all the diamonds there are. The sale leaves 0, stores 1 under SkillLocked2
  // and hides lock 1.
  shop.checkskillstatus(1);  // exactly the price
  shop.buyskillbtnclicked();
  EXPECT_EQ(engine.profileStore().getInt("Diamond", -1), 0);
  EXPECT_EQ(shop.Diamondtext->text, "0");
  EXPECT_EQ(engine.profileStore().getInt("SkillLocked2", 0), 1);
  EXPECT_FALSE(shop.skilllocked[1]->activeSelf());
  EXPECT_FALSE(shop.buyskillbtn->activeSelf());

  shop.skillunlock(4);
  EXPECT_EQ(shop.skillpricettext->text, "80");
  shop.skillunlock(0);  // no price shown for skill 0
  EXPECT_EQ(shop.skillpricettext->text, "80");
}

TEST_F(ShopsTest, TheAnimalShopSellsSkillsWithTheSameLogic) {
  buildAnimalShop();
  engine.profileStore().setInt("Diamond", 50);
  // Stored before the start, so the animal shop opens with lock 1 already hidden.
  engine.profileStore().setInt("SkillLocked2", 1);  // level 8's pickup unlocked skill 1
  start();
  EXPECT_FALSE(car->skilllocked[1]->activeSelf());
  EXPECT_TRUE(car->skilllocked[2]->activeSelf());
  // Skill 2 keeps its listed price here, so 50 - 40 leaves 10.
  car->checkskillstatus(2);
  car->buyskillbtnclicked();
  EXPECT_EQ(engine.profileStore().getInt("Diamond", 0), 10);
  EXPECT_EQ(car->Diamondtext[0]->text, "10");
  EXPECT_FALSE(car->skilllocked[2]->activeSelf());
}

}  // namespace

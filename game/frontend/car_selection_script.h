// The animal shop of the menu scene "MainMenu": browse the five animals with a flying camera,
// buy locked ones with cash, select the one the levels use ("SelectedBus"); a rewarded video
// for cash; the unlock-all operations. It also sells skills with the shop logic it shares with
// `SkillSelection` (skill_shop.h), and adds `UnlockAllPowers`.
//
// It sits on the menu object that carries `MainMenuScript` and `LevelSelectionScript`, which
// `UnlockEverything` reaches. Animals 1 and 2 are always owned; animal n's stored ownership is
// "Bus" n "Status" (1 owned, 0 locked; any other value leaves the display as it was).
// Every change of the shown animal flies the camera to it and names it under its stand
// (`AnimalNames`, `AnimalNameText`); the buy dialog names the animal and its price, and Yes
// buys that animal whatever has been picked behind the dialog since.
// `WolfPrices` and `CamPoints` hold animal n at n - 1; when they are shorter than the five
// animals the start writes one warning naming the field and the missing entries are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/frontend/skill_shop.h"
#include "platform/component.h"

namespace vel {
class Text;
}

class CarSelectionScript : public vel::Component {
  VEL_COMPONENT(CarSelectionScript)

 public:
  // --- Scene data, in the designer's order ---
  std::vector<vel::Text*> cashText;       // every cash balance text of the screen
  std::vector<vel::Text*> Diamondtext;    // every diamond balance text of the screen
  vel::GameObject* BuyButton = nullptr;   // shown while a locked animal is shown
  vel::GameObject* Locked = nullptr;      // lock sign, shown with a locked animal
  vel::Text* VehiclePriceText = nullptr;  // the shown locked animal's price; empty if owned
  vel::GameObject* BuyDialog = nullptr;
  vel::GameObject* NotEnoughCashDialog = nullptr;
  vel::GameObject* VideoButton = nullptr;  // the two rewarded-video controls
  vel::GameObject* VideoBtnShop = nullptr;
  std::vector<std::int32_t> WolfPrices;      // cash price of animal n at n - 1
  std::vector<vel::GameObject*> Wolf;        // the animal models, animal n at n - 1
  std::int32_t currentBus = 1;               // the animal shown (state)
  vel::GameObject* Cam = nullptr;            // the screen's camera
  std::vector<vel::GameObject*> CamPoints;   // camera point of animal n at n - 1 (top level)
  bool ismove = false;                       // a camera flight is under way (state)
  vel::GameObject* SelectBTN = nullptr;      // shown while an owned animal is shown
  std::vector<vel::GameObject*> Unlocked;    // hidden once all animals are unlocked
  vel::GameObject* UnlockedSkill = nullptr;  // hidden once all skills are unlocked
  vel::GameObject* UnlockedEverythingBtn = nullptr;  // hidden once everything is unlocked
  vel::GameObject* RightButton = nullptr;            // the next-animal control
  std::vector<std::string> AnimalNames;              // the name of animal n at n - 1
  vel::Text* AnimalNameText = nullptr;               // the shown animal's name, under its stand
  vel::Text* BuyDialogText = nullptr;  // the buy dialog's question: which animal, what price
  // Skill shop.
  vel::GameObject* buyskillbtn = nullptr;
  vel::Text* skillpricettext = nullptr;
  std::vector<std::int32_t> skillprice;       // diamonds of skill s at s
  std::vector<vel::GameObject*> skilllocked;  // lock sign of skill s at s
  vel::GameObject* NotEnoughText = nullptr;   // notice template (carries DestroyScript)
  vel::GameObject* Can = nullptr;             // the canvas receiving the notice copies
  std::int32_t skilln = 0;                    // the skill last selected (state)

  // --- Hooks ---
  void onStart() override;   // the screen's start
  void onUpdate() override;  // the camera flight, then the video controls

  // --- Animals ---
  void PlayerTextureBtnClicked(std::int32_t Val);  // shows animal Val (the camera flies there)
  void LeftButtonClicked();                        // 4 after 1, else the one before
  void RightButtonClicked();                       // 1 after 4 (and after 5), else the next
  void BusStatus(std::int32_t busNumber);          // the status display of one animal
  void BuyButtonClicked();
  void YesButtonClickedBuyDialog();
  void NoButtonClickedBuyDialog();
  void OkButtonNotEnoughCash();
  void SelectButtonClicked();
  void BackBtnClicked();
  void HideAllVehicles();
  void AdCall();  // an interstitial unless ads are off
  void VideoButtonClicked();
  void CompleteMethod(bool completed);  // the rewarded video closed: +500 cash if watched
  void UnlockAllWolfs();
  void UnlockEverything();

  // --- Skills ---
  void checkskillstatus(std::int32_t val);
  void buyskillbtnclicked();
  void skillunlock(std::int32_t i);
  void UnlockAllPowers();

 private:
  SkillShopFields shop();
  // The price of animal n, or false when WolfPrices has no entry for it.
  bool priceOf(std::int32_t n, std::int32_t& price) const;
  vel::GameObject* camPoint(std::int32_t n) const;
  void showRightButtonFor(std::int32_t n);
  // `currentBus` changed: the camera flies to its stand and its name shows under it.
  void showCurrentAnimal();
  std::string nameOf(std::int32_t n) const;
  void flyCamera();

  // The animal the open buy dialog offers, whose price was checked when it opened (0: none).
  // Yes buys this one, whatever has been picked behind the dialog since.
  std::int32_t offeredBus_ = 0;

  // Expires with the component, so a video closing after the menu was left pays nothing.
  std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);
};

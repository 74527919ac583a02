/*
 * Drives the menu's animal shop around one piece of state, currentBus. The browsing operations set
 * it, start a camera flight that onUpdate advances frame by frame, and call BusStatus, which turns
 * the stored ownership into the locked or owned display. Buying takes two steps: BuyButtonClicked
 * checks price and cash and remembers the offer, then YesButtonClickedBuyDialog checks again, pays
 * and stores the ownership. Cash, ownership and selection live in the profile keys, so a balance
 * is changed there first and then redrawn with menu_balances::showStored. The skill operations
 * hand the component's fields to the shared skill_shop functions.
 */
#include "game/frontend/car_selection_script.h"

#include <algorithm>
#include <string>

#include "game/frontend/level_selection_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/frontend/menu_balances.h"
#include "game/profile/profile_keys.h"
#include "platform/components/text.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/time.h"

namespace {

constexpr std::int32_t kAnimals = 5;
constexpr float kArrived = 0.01f;  // world units: the flight ends this close to its point
constexpr std::int32_t kVideoReward = 500;

// Decided without reading the profile, so animals 1 and 2 stay usable even when their stored
// status is 0.
bool alwaysOwned(std::int32_t n) {
  return n == 1 || n == 2;
}

// Normalised linear interpolation of two rotations, along the shorter way.
vel::Quat nlerp(const vel::Quat& a, vel::Quat b, float t) {
  // A quaternion and its negative are the same rotation. A negative dot product means the two lie
  // on opposite sides, and blending without the flip would turn the camera the long way round.
  if (a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z < 0) b = {-b.w, -b.x, -b.y, -b.z};
  // Blending unit quaternions component by component shortens them: halfway between two with dot
  // product 0 the length is about 0.71. Normalising makes the result a pure rotation again.
  return vel::Quat{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                   a.z + (b.z - a.z) * t}
      .normalized();
}

}  // namespace

const vel::ClassBinding& CarSelectionScript::bindings() {
  using T = CarSelectionScript;
  // Built once, on the first call. The strings are independent of the C++ member names, so
  // renaming a member does not change the name it has in this table.
  static const vel::ClassBinding table =
      vel::BindingBuilder<T>("CarSelectionScript")
          .field("cashText", &T::cashText)
          .field("Diamondtext", &T::Diamondtext)
          .field("BuyButton", &T::BuyButton)
          .field("Locked", &T::Locked)
          .field("VehiclePriceText", &T::VehiclePriceText)
          .field("BuyDialog", &T::BuyDialog)
          .field("NotEnoughCashDialog", &T::NotEnoughCashDialog)
          .field("VideoButton", &T::VideoButton)
          .field("VideoBtnShop", &T::VideoBtnShop)
          .field("WolfPrices", &T::WolfPrices)
          .field("Wolf", &T::Wolf)
          .field("currentBus", &T::currentBus)
          .field("Cam", &T::Cam)
          .field("CamPoints", &T::CamPoints)
          .field("ismove", &T::ismove)
          .field("SelectBTN", &T::SelectBTN)
          .field("Unlocked", &T::Unlocked)
          .field("UnlockedSkill", &T::UnlockedSkill)
          .field("UnlockedEverythingBtn", &T::UnlockedEverythingBtn)
          .field("RightButton", &T::RightButton)
          .field("AnimalNames", &T::AnimalNames)
          .field("AnimalNameText", &T::AnimalNameText)
          .field("BuyDialogText", &T::BuyDialogText)
          .field("buyskillbtn", &T::buyskillbtn)
          .field("skillpricettext", &T::skillpricettext)
          .field("skillprice", &T::skillprice)
          .field("skilllocked", &T::skilllocked)
          .field("NotEnoughText", &T::NotEnoughText)
          .field("Can", &T::Can)
          .field("skilln", &T::skilln)
          .op("PlayerTextureBtnClicked", &T::PlayerTextureBtnClicked)
          .op("LeftButtonClicked", &T::LeftButtonClicked)
          .op("RightButtonClicked", &T::RightButtonClicked)
          .op("BusStatus", &T::BusStatus)
          .op("BuyButtonClicked", &T::BuyButtonClicked)
          .op("YesButtonClickedBuyDialog", &T::YesButtonClickedBuyDialog)
          .op("NoButtonClickedBuyDialog", &T::NoButtonClickedBuyDialog)
          .op("OkButtonNotEnoughCash", &T::OkButtonNotEnoughCash)
          .op("SelectButtonClicked", &T::SelectButtonClicked)
          .op("BackBtnClicked", &T::BackBtnClicked)
          .op("HideAllVehicles", &T::HideAllVehicles)
          .op("AdCall", &T::AdCall)
          .op("VideoButtonClicked", &T::VideoButtonClicked)
          .op("CompleteMethod", &T::CompleteMethod)
          .op("UnlockAllWolfs", &T::UnlockAllWolfs)
          .op("UnlockEverything", &T::UnlockEverything)
          .op("checkskillstatus", &T::checkskillstatus)
          .op("buyskillbtnclicked", &T::buyskillbtnclicked)
          .op("skillunlock", &T::skillunlock)
          .op("UnlockAllPowers", &T::UnlockAllPowers)
          .build();
  return table;
}

SkillShopFields CarSelectionScript::shop() {
  // The values are matched by position, so they must stay in the order SkillShopFields expects.
  return {"CarSelectionScript", buyskillbtn, skillpricettext, skillprice, skilllocked,
          NotEnoughText,        Can,         skilln,          Diamondtext};
}

bool CarSelectionScript::priceOf(std::int32_t n, std::int32_t& price) const {
  // The lower bound matters too: n = 0 would pass the size test and then index with -1. With 4
  // prices, animal 4 reads index 3, while animal 5 is refused and `price` is left untouched.
  if (n < 1 || static_cast<std::size_t>(n) > WolfPrices.size()) return false;
  price = WolfPrices[static_cast<std::size_t>(n - 1)];
  return true;
}

vel::GameObject* CarSelectionScript::camPoint(std::int32_t n) const {
  if (n < 1 || static_cast<std::size_t>(n) > CamPoints.size()) return nullptr;
  return CamPoints[static_cast<std::size_t>(n - 1)];
}

void CarSelectionScript::showRightButtonFor(std::int32_t n) {
  if (RightButton != nullptr) RightButton->setActive(n > 1);
}

std::string CarSelectionScript::nameOf(std::int32_t n) const {
  if (n >= 1 && static_cast<std::size_t>(n) <= AnimalNames.size())
    return AnimalNames[static_cast<std::size_t>(n - 1)];
  // With no entry for it, animal 3 is called "Animal 3", so the buy dialog still tells which
  // animal it offers.
  return "Animal " + vel::decimal(n);
}

void CarSelectionScript::showCurrentAnimal() {
  // This only requests the flight; flyCamera does the moving from onUpdate, towards the point of
  // currentBus. Callers must therefore set currentBus first.
  ismove = true;
  if (AnimalNameText != nullptr) AnimalNameText->setText(nameOf(currentBus));
}

// --- Start and every frame ---

void CarSelectionScript::onStart() {
  for (const auto& [list, name] :
       {std::pair{WolfPrices.size(), "WolfPrices"}, std::pair{CamPoints.size(), "CamPoints"}}) {
    if (list < static_cast<std::size_t>(kAnimals))
      vel::logWarning(std::string("CarSelectionScript.") + name + " has " + std::to_string(list) +
                      " entries, fewer than the " + std::to_string(kAnimals) + " animals");
  }

  skill_shop::refreshPrices(shop());

  ismove = false;
  currentBus = keys::read(keys::SelectedBus);
  // A stored 0 or 6 becomes 1 before anything is looked up with it. BusStatus below then writes
  // the 1 back to the profile, because animal 1 counts as owned.
  if (currentBus < 1 || currentBus > kAnimals) {
    vel::logWarning("stored SelectedBus " + std::to_string(currentBus) +
                    " is not an animal; the shop shows animal 1");
    currentBus = 1;
  }
  vel::time::setTimeScale(1);
  BusStatus(currentBus);
  if (AnimalNameText != nullptr) AnimalNameText->setText(nameOf(currentBus));

  skill_shop::refreshLocks(shop());

  if (keys::read(keys::EverythingBought) == 1) vel::hide(UnlockedEverythingBtn);
  if (keys::read(keys::UnlockedTigers) == 1)
    for (vel::GameObject* o : Unlocked) vel::hide(o);
  if (keys::read(keys::UnlockedSkills) == 1) vel::hide(UnlockedSkill);

  // The camera points sit at the top of the hierarchy: their local placement is the world's.
  if (vel::GameObject* point = camPoint(currentBus); point != nullptr && Cam != nullptr) {
    // The first placement is a jump: ismove is false here, so the camera then stands still until
    // showCurrentAnimal starts a flight.
    Cam->setPosition(point->localPosition());
    Cam->setRotation(point->localRotation());
  }
}

void CarSelectionScript::onUpdate() {
  if (ismove) flyCamera();
  // While no rewarded video is ready, both controls keep the state they had. VideoButtonClicked
  // tests readiness itself, so a press in that time does nothing.
  if (vel::ads().rewardedReady()) {
    const bool adsOff = keys::read(keys::NoAds) != 0;
    for (vel::GameObject* o : {VideoButton, VideoBtnShop})
      if (o != nullptr) o->setActive(!adsOff);
  }
}

void CarSelectionScript::flyCamera() {
  vel::GameObject* point = camPoint(currentBus);
  // Without a camera or a point for this animal the flight ends at once; otherwise ismove would
  // stay true and the attempt would repeat every frame.
  if (point == nullptr || Cam == nullptr) {
    ismove = false;
    return;
  }
  const vel::Vec3 target = point->position();
  const vel::Vec3 from = Cam->position();
  // Distance alone decides the arrival. The rotation moves by the same share t and is not snapped
  // to the point at the end.
  if (vel::distance(from, target) > kArrived) {
    // Each frame covers a share of the way that is left, so the flight slows down as it nears the
    // point. At 1/60 s per frame t is about 0.033, and 10 units shrink to 0.01 in about 204
    // frames, or 3.4 s. The clamp keeps a frame longer than half a second from overshooting.
    const float t = std::clamp(2 * vel::time::deltaTime(), 0.0f, 1.0f);
    Cam->setPosition(from + (target - from) * t);
    Cam->setRotation(nlerp(Cam->rotation(), point->rotation(), t));
  } else {
    ismove = false;
  }
}

// --- Browsing ---

void CarSelectionScript::PlayerTextureBtnClicked(std::int32_t Val) {
  currentBus = Val;
  showCurrentAnimal();
  BusStatus(Val);
}

void CarSelectionScript::LeftButtonClicked() {
  // From any of the five animals, neither arrow lands on animal 5: left goes from 1 to 4, and
  // right goes from 4 to 1. It is shown through PlayerTextureBtnClicked(5).
  currentBus = currentBus == 1 ? 4 : currentBus - 1;
  showCurrentAnimal();
  vel::log(vel::decimal(currentBus));
  showRightButtonFor(currentBus);
  BusStatus(currentBus);
}

void CarSelectionScript::RightButtonClicked() {
  currentBus = currentBus + 1 >= 5 ? 1 : currentBus + 1;
  showCurrentAnimal();
  BusStatus(currentBus);
  vel::log(vel::decimal(currentBus));
  showRightButtonFor(currentBus);
}

void CarSelectionScript::BusStatus(std::int32_t busNumber) {
  const std::int32_t status =
      alwaysOwned(busNumber) ? 1 : keys::read(keys::busStatusKey(busNumber));
  if (status == 1) {
    vel::show(SelectBTN);
    vel::hide(Locked);
    vel::hide(BuyButton);
    if (VehiclePriceText != nullptr) VehiclePriceText->setText("");
    // Showing an owned animal already selects it, without a press on Select. A locked one is not
    // stored, so the profile keeps the previous selection while the player looks around.
    keys::write(keys::SelectedBus, busNumber);
  } else if (status == 0) {
    vel::hide(SelectBTN);
    vel::show(Locked);
    vel::show(BuyButton);
    std::int32_t price = 0;
    if (VehiclePriceText != nullptr)
      VehiclePriceText->setText(priceOf(busNumber, price) ? vel::decimal(price) : "");
  }
  // Any other stored value leaves the display and the selection as they were.
}

void CarSelectionScript::HideAllVehicles() {
  // All models are hidden before the current one is shown; in the reverse order the loop would
  // hide it again.
  for (vel::GameObject* o : Wolf) vel::hide(o);
  vel::show(vel::elementAt(Wolf, currentBus - 1, "CarSelectionScript.Wolf"));
}

void CarSelectionScript::BackBtnClicked() {
  // Drops a view of an animal that was not bought: with 2 selected and locked animal 4 on show,
  // this returns to 2.
  currentBus = keys::read(keys::SelectedBus);
  showCurrentAnimal();  // the shop opens again on the selected animal's stand
  BusStatus(currentBus);
}

// --- Buying and selecting ---

void CarSelectionScript::BuyButtonClicked() {
  std::int32_t price = 0;
  // A missing price refuses the sale; going on with the initial 0 would offer the animal for
  // nothing.
  if (!priceOf(currentBus, price)) {
    vel::logWarning("CarSelectionScript.WolfPrices has no price for animal " +
                    std::to_string(currentBus) + "; it cannot be bought");
    return;
  }
  // Cash equal to the price is enough: 500 buys an animal that costs 500.
  if (keys::read(keys::Cash) < price) {
    vel::show(NotEnoughCashDialog);
    return;
  }
  // Remembered apart from currentBus, which the player can still change while the dialog is open.
  offeredBus_ = currentBus;
  if (BuyDialogText != nullptr)
    BuyDialogText->setText("Buy " + nameOf(currentBus) + " for " + vel::decimal(price) + " cash?");
  vel::show(BuyDialog);
  BusStatus(currentBus);
}

void CarSelectionScript::OkButtonNotEnoughCash() {
  vel::hide(NotEnoughCashDialog);
}

void CarSelectionScript::NoButtonClickedBuyDialog() {
  vel::hide(BuyDialog);
  // Withdraws the offer, so a Yes that arrives without a new offer finds 0 and buys nothing.
  offeredBus_ = 0;
  BusStatus(currentBus);
}

void CarSelectionScript::YesButtonClickedBuyDialog() {
  vel::hide(BuyDialog);
  const std::int32_t n = offeredBus_;
  // Cleared before any of the returns below, so each offer can be answered only once and a second
  // Yes cannot pay again.
  offeredBus_ = 0;
  std::int32_t price = 0;
  if (n == 0 || !priceOf(n, price)) {
    vel::logWarning("CarSelectionScript: Yes pressed with no animal offered; nothing bought");
    return;
  }
  if (keys::read(keys::busStatusKey(n)) == 1) {  // unlocked behind the dialog: nothing to pay
    BusStatus(currentBus);
    return;
  }
  // The cash is checked again: what was spent behind the dialog since it opened counts.
  if (!keys::spend(keys::Cash, price)) {
    vel::show(NotEnoughCashDialog);
    return;
  }
  keys::write(keys::busStatusKey(n), 1);
  menu_balances::showStored();
  // The bought animal is the one on the stand, selected.
  if (currentBus != n) {
    currentBus = n;
    showCurrentAnimal();
    showRightButtonFor(n);
  }
  BusStatus(currentBus);
  keys::write(keys::SelectedBus, currentBus);
}

void CarSelectionScript::SelectButtonClicked() {
  // The fixed ownership is tested first because the stored status of animals 1 and 2 may not be 1.
  // A locked animal goes through the same price and cash checks as the buy button.
  if (alwaysOwned(currentBus) || keys::read(keys::busStatusKey(currentBus)) == 1) {
    keys::write(keys::SelectedBus, currentBus);
  } else {
    BuyButtonClicked();
  }
  vel::progressionAnalytics().record(vel::Progression::Start, "Screen 2 level Selection Start ");
  vel::eventAnalytics().record("Screen 2 Level Selection");
}

// --- Ads ---

void CarSelectionScript::AdCall() {
  if (keys::read(keys::NoAds) == 0 && vel::ads().interstitialReady()) vel::ads().showInterstitial();
}

void CarSelectionScript::VideoButtonClicked() {
  if (keys::read(keys::NoAds) != 0 || !vel::ads().rewardedReady()) return;
  // The callback can run after this component is gone, so it must test the token before touching
  // `this`. It holds a weak pointer because a shared one would keep the token alive and the test
  // would never fail.
  std::weak_ptr<int> alive = lifeToken_;
  vel::ads().showRewarded([this, alive](bool watched) {
    if (alive.expired()) {
      vel::log("rewarded video closed after the menu was left; no reward");
      return;
    }
    CompleteMethod(watched);
  });
  vel::log("Video first");
}

void CarSelectionScript::CompleteMethod(bool completed) {
  if (!completed) return;
  keys::add(keys::Cash, kVideoReward);
  // Redrawn only after the cash is stored, because the balance texts show the stored amounts.
  menu_balances::showStored();
  vel::log("Video");
}

// --- Unlocking ---

void CarSelectionScript::UnlockAllWolfs() {
  for (std::int32_t n = 1; n <= kAnimals; ++n) {
    keys::write(keys::SelectedBus, n);
    // Written before BusStatus reads it, so each pass takes the owned branch. The last pass leaves
    // animal 5 as the stored selection.
    keys::write(keys::busStatusKey(n), 1);
    BusStatus(n);
    keys::write(keys::UnlockedTigers, 1);
    for (vel::GameObject* o : Unlocked) vel::hide(o);
  }
}

void CarSelectionScript::UnlockEverything() {
  UnlockAllWolfs();
  UnlockAllPowers();
  // A missing neighbour component costs only its own part and a warning; the remaining unlocks and
  // the balances still follow.
  if (auto* menu = object().get<MainMenuScript>()) {
    menu->NoAds();
  } else {
    vel::logWarning("UnlockEverything: no MainMenuScript on " + object().path());
  }
  if (auto* levels = object().get<LevelSelectionScript>()) {
    levels->UnlockAllLevels();
  } else {
    vel::logWarning("UnlockEverything: no LevelSelectionScript on " + object().path());
  }
  vel::hide(UnlockedEverythingBtn);
  keys::add(keys::Cash, 50000);
  keys::add(keys::Diamond, 5000);
  menu_balances::showStored();
  // onStart reads this mark to keep the unlock-everything button hidden when the menu is opened
  // again.
  keys::write(keys::EverythingBought, 1);
}

// --- Skills ---

void CarSelectionScript::checkskillstatus(std::int32_t val) {
  skill_shop::checkskillstatus(shop(), val);
}

void CarSelectionScript::buyskillbtnclicked() {
  skill_shop::buyskillbtnclicked(shop());
}

void CarSelectionScript::skillunlock(std::int32_t i) {
  skill_shop::skillunlock(shop(), i);
}

void CarSelectionScript::UnlockAllPowers() {
  for (std::int32_t s = 0; s < skill_shop::kSkills; ++s) {
    // Skills count from 0, unlike the animals, which count from 1. The value 1 under this key
    // marks the skill as unlocked.
    keys::write(keys::skillLockedKey(s), 1);
    checkskillstatus(s);
    keys::write(keys::UnlockedSkills, 1);
    vel::hide(UnlockedSkill);
  }
  skill_shop::refreshLocks(shop());
}

// The menu's gift chest, attribute upgrades, balance additions and skill preview.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/frontend/main_menu_script.h"
#include "game/frontend/menu_balances.h"
#include "game/profile/profile_keys.h"
#include "platform/clock.h"
#include "platform/components/animator.h"
#include "platform/components/button.h"
#include "platform/components/text.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"

namespace {

// One tick is 100 nanoseconds.
constexpr std::uint64_t kTicksPerMillisecond = 10000;
constexpr std::int32_t kRewardLow = 80;    // the chest pays 80 ..
constexpr std::int32_t kRewardHigh = 100;  // .. 99 cash
constexpr std::int32_t kPriceStep = 20;    // each upgrade costs this much more than the last
constexpr float kPreviewSeconds = 2;

// One attribute upgrade: its count, its price and the value it raises by `step`.
struct Upgrade {
  const char* name;
  // References to profile keys, not values: each purchase reads the current count and price from
  // the profile.
  const keys::IntKey& level;
  const keys::IntKey& price;
  // Each upgrade sets one of these two pointers and leaves the other null, because health is
  // stored as a float and the others as integers.
  const keys::IntKey* intValue;      // defence, attack
  const keys::FloatKey* floatValue;  // health
  std::int32_t step;
};
const Upgrade kHealth{"health", keys::HealthAttribute, keys::UpgradeHealthCash,
                      nullptr,  &keys::HealthGameplay, 20};
const Upgrade kDefence{
    "defence", keys::DefenceAttribute, keys::UpgradeDefenceCash, &keys::Defence, nullptr, 5};
const Upgrade kAttack{
    "attack", keys::AttackAttribute, keys::UpgradeAttackCash, &keys::Attack, nullptr, 5};

void setInteractable(vel::GameObject* o, bool on) {
  if (o == nullptr) return;
  if (auto* b = o->get<vel::Button>()) b->interactable = on;
}

}  // namespace

// Gives the seconds left until the chest opens, negative once the wait is over. With a 60-minute
// wait and 10 minutes gone, 3,600,000 ms less 600,000 ms gives 3000 s.
float MainMenuScript::remainingSeconds(std::uint64_t now, std::uint64_t lastOpen, float minutes) {
  // Unsigned: a clock set back before the last opening wraps to a huge wait already over.
  const std::uint64_t elapsedMs = (now - lastOpen) / kTicksPerMillisecond;
  return (minutes * 60000.0f - static_cast<float>(elapsedMs)) / 1000.0f;
}

std::string MainMenuScript::countdownText(float remaining) {
  // A wait beyond any whole count of seconds (a scene's `TimeInMintues` of 3e38, or not a
  // number) has no minutes to show, and converting it to an integer would be undefined.
  if (!(std::fabs(remaining) < 1e15f)) return "--:--";
  // Whole hours are dropped: 23:59:30 left reads 59:30.
  const auto wholeSeconds = static_cast<std::int64_t>(remaining);
  const float r = remaining - static_cast<float>(wholeSeconds / 3600 * 3600);
  const auto minutes = static_cast<std::int64_t>(r) / 60;
  const auto seconds = static_cast<std::int64_t>(std::lround(std::fmod(r, 60.0f)));
  return vel::twoDigits(minutes) + ":" + vel::twoDigits(seconds);
}

// Accepts only a complete unsigned decimal number. On failure `ticks` is left at 0, which
// `loadLastChestOpen` relies on as the value for a chest never opened.
bool MainMenuScript::parseTicks(const std::string& text, std::uint64_t& ticks) {
  ticks = 0;
  const char* end = text.data() + text.size();
  std::uint64_t v = 0;
  auto r = std::from_chars(text.data(), end, v);
  // The end pointer catches trailing text such as "12x", and the error code catches a sign, a
  // leading space or a number beyond 64 bits.
  if (text.empty() || r.ec != std::errc{} || r.ptr != end) return false;
  ticks = v;
  return true;
}

void MainMenuScript::loadLastChestOpen() {
  const std::string stored = keys::read(keys::LastChestOpen1);
  if (!parseTicks(stored, lastChestOpen))
    vel::logWarning("MainMenuScript: the stored \"LastChestOpen1\" \"" + stored +
                    "\" is not a decimal tick count; the chest counts as never opened");
}

// More than a query: each call also sets the chest's controls to match the answer. The comparison
// is strict, so exactly 0 seconds left still counts as waiting.
bool MainMenuScript::isChestReady() {
  const bool ready = remainingSeconds(vel::wallClockTicks(), lastChestOpen, TimeInMintues) < 0;
  setChestControls(ready);
  if (ready && chestTimer) chestTimer->setText("Ready");
  return ready;
}

void MainMenuScript::setChestControls(bool ready) {
  if (GifBtn == nullptr) return;
  // The chest object and its child 1 each carry a button, and both are switched together; child 0
  // is shown only while the chest is ready.
  setInteractable(GifBtn, ready);
  if (vel::GameObject* badge = GifBtn->child(0)) badge->setActive(ready);
  setInteractable(GifBtn->child(1), ready);
}

void MainMenuScript::onUpdate() {
  // When the chest is ready, the call has already written "Ready", so the countdown must not
  // overwrite it.
  if (isChestReady()) return;
  const float remaining = remainingSeconds(vel::wallClockTicks(), lastChestOpen, TimeInMintues);
  if (chestTimer) chestTimer->setText(countdownText(remaining));
}

void MainMenuScript::GiftBtnClicked() {
  vel::hide(vel::childAt(GiftDialog, {2}));
  vel::show(vel::childAt(GiftDialog, {3}));
  const std::int32_t reward = vel::randomRange(kRewardLow, kRewardHigh);
  keys::add(keys::Cash, reward);
  if (auto* t = vel::childAt(GiftDialog, {3, 0})) {
    if (auto* text = t->get<vel::Text>()) text->setText("+" + vel::decimal(reward));
  }
  menu_balances::showStored();
  lastChestOpen = vel::wallClockTicks();
  keys::write(keys::LastChestOpen1, std::to_string(lastChestOpen));
}

namespace {

// Buys one step of `u` when the cash covers its price.
void buyUpgrade(const Upgrade& u) {
  std::int32_t price = keys::read(u.price);
  if (price < 0) {
    // A negative stored price would pay the player for upgrading.
    vel::logWarning(std::string("the stored ") + std::string(u.price.name) + " " +
                    vel::decimal(price) + " is negative; the " + u.name + " upgrade costs " +
                    vel::decimal(u.price.fallback));
    price = u.price.fallback;
  }
  if (!keys::spend(keys::Cash, price)) {
    vel::log("Not Enough Cash");
    return;
  }
  keys::add(u.level, 1);
  // Saturating: a stored price near the 32-bit limit stays there.
  keys::write(u.price, price > INT32_MAX - kPriceStep ? INT32_MAX : price + kPriceStep);
  if (u.intValue) keys::add(*u.intValue, u.step);
  if (u.floatValue)
    keys::write(*u.floatValue, keys::read(*u.floatValue) + static_cast<float>(u.step));
  menu_balances::showStored();
}

}  // namespace

void MainMenuScript::HealthAttributeBtnClicked() {
  buyUpgrade(kHealth);
}

void MainMenuScript::DefenceAttributeBtnClicked() {
  buyUpgrade(kDefence);
}

void MainMenuScript::AttackAttributeBtnClicked() {
  buyUpgrade(kAttack);
}

void MainMenuScript::AddCash(std::int32_t Val) {
  keys::add(keys::Cash, Val);
  menu_balances::showStored();
}

void MainMenuScript::AddDiamond(std::int32_t Val) {
  keys::add(keys::Diamond, Val);
  menu_balances::showStored();
}

void MainMenuScript::SkillBtnClicked(std::int32_t Skillno) {
  if (Player) {
    if (auto* a = Player->get<vel::Animator>())
      a->setBool("Attack", true);
    else
      vel::logWarning("MainMenuScript.Player " + Player->path() + " has no Animator");
  }
  // Kept in a field because the delayed call is made by name and carries no argument;
  // `EnabledParticals` reads it from here.
  skNo = Skillno;
  invokeAfter("EnabledParticals", 0);
}

void MainMenuScript::EnabledParticals() {
  vel::show(vel::childAt(Player, {7}));
  // Child skNo + 1 is skill skNo's effect; a skill number from scene data that has no such
  // child only warns.
  const int effect = skNo >= 0 && skNo < std::numeric_limits<std::int32_t>::max() ? skNo + 1 : -1;
  // The upper limit in the test above keeps `skNo + 1` from overflowing, and -1 stands for no
  // child. Skill 2 shows child 3.
  vel::show(vel::childAt(Player, {effect}));
  invokeAfter("DisabledParticals", kPreviewSeconds);
}

void MainMenuScript::DisabledParticals() {
  vel::hide(vel::childAt(Player, {7}));
  if (Player) {
    // Clears the flag that `SkillBtnClicked` set, so the attack pose lasts about as long as the
    // preview.
    if (auto* a = Player->get<vel::Animator>()) a->setBool("Attack", false);
  }
}

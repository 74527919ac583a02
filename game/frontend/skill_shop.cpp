/*
 * Runs the skill shop on a view of fields owned by the calling screen. Prices and locks are
 * refreshed from the profile, checkskillstatus records the selection, and buyskillbtnclicked later
 * buys whatever was recorded. The view is passed as const, but its reference members still let
 * these functions change the screen's own prices and selection.
 */
#include "game/frontend/skill_shop.h"

#include <string>

#include "game/frontend/menu_balances.h"
#include "game/profile/profile_keys.h"
#include "platform/components/text.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/profile.h"
#include "platform/scene.h"

namespace skill_shop {

namespace {

// The price of skill s, or false (with a warning) when the scene data has none.
bool priceOf(const SkillShopFields& shop, std::int32_t s, std::int32_t& price) {
  if (s >= 0 && static_cast<std::size_t>(s) < shop.skillprice.size()) {
    price = shop.skillprice[static_cast<std::size_t>(s)];
    return true;
  }
  vel::logWarning(std::string("no price for skill ") + std::to_string(s) + " in " + shop.owner +
                  ".skillprice (" + std::to_string(shop.skillprice.size()) + " entries)");
  return false;
}

void writePrice(const SkillShopFields& shop, std::int32_t s) {
  std::int32_t price = 0;
  if (priceOf(shop, s, price) && shop.skillpricettext != nullptr)
    shop.skillpricettext->setText(vel::decimal(price));
}

void hideLock(const SkillShopFields& shop, std::int32_t s) {
  vel::hide(vel::elementAt(shop.skilllocked, s, std::string(shop.owner) + ".skilllocked"));
}

}  // namespace

void refreshPrices(const SkillShopFields& shop) {
  for (int s = 0; s < kSkills; ++s) {
    const keys::BuiltIntKey key = keys::skillPriceKey(s, 0);
    // A skill without a stored price is skipped, so the designer's price stays instead of being
    // overwritten by whatever the read returns.
    if (!vel::profile().hasKey(key.name)) continue;
    if (static_cast<std::size_t>(s) < shop.skillprice.size()) {
      shop.skillprice[static_cast<std::size_t>(s)] = keys::read(key);
    } else {
      vel::logWarning(std::string("a stored price for skill ") + std::to_string(s) +
                      " has no entry in " + shop.owner + ".skillprice");
    }
  }
}

void refreshLocks(const SkillShopFields& shop) {
  for (std::size_t i = 0; i < shop.skilllocked.size(); ++i) {
    if (keys::read(keys::skillLockedKey(static_cast<int>(i))) == 1) vel::hide(shop.skilllocked[i]);
  }
}

void checkskillstatus(const SkillShopFields& shop, std::int32_t val) {
  // Recorded even when out of range, which is why the purchase checks the range again.
  shop.skilln = val;
  // The range tests come first, so no lock key is read for an unknown number. Skill 0 fails val >
  // 0 and is never offered.
  const bool forSale = val > 0 && val < kSkills && keys::read(keys::skillLockedKey(val)) == 0;
  if (val < 0 || val >= kSkills)
    vel::logWarning(std::string(shop.owner) + ": no skill " + std::to_string(val));
  if (forSale) {
    vel::show(shop.buyskillbtn);
    writePrice(shop, val);
  } else {
    vel::hide(shop.buyskillbtn);
  }
}

void buyskillbtnclicked(const SkillShopFields& shop) {
  std::int32_t price = 0;
  // The price is settled before any diamonds are taken, so a skill with no price entry costs
  // nothing and stays locked.
  if (shop.skilln < 0 || shop.skilln >= kSkills || !priceOf(shop, shop.skilln, price)) return;
  // Payment must come before the unlock: a failed spend leaves through this branch, with the lock
  // key unwritten.
  if (!keys::spend(keys::Diamond, price)) {
    if (shop.NotEnoughText == nullptr) {
      vel::logWarning(std::string(shop.owner) + ".NotEnoughText is not set");
      return;
    }
    vel::GameObject& notice = vel::scene::copy(*shop.NotEnoughText, shop.NotEnoughText->position(),
                                               shop.NotEnoughText->rotation(), shop.Can);
    // The copy is activated explicitly, so the template itself can stay hidden in the scene.
    notice.setActive(true);
    return;
  }
  keys::write(keys::skillLockedKey(shop.skilln), 1);
  hideLock(shop, shop.skilln);
  vel::hide(shop.buyskillbtn);
  // Read back after the spend, so the texts show what is left: 80 diamonds less a price of 50
  // shows "30".
  const std::string diamonds = vel::decimal(keys::read(keys::Diamond));
  for (vel::Text* t : shop.diamondDisplay)
    if (t != nullptr) t->setText(diamonds);
  menu_balances::showStored();  // the top bar and the bank show the same diamonds
}

void skillunlock(const SkillShopFields& shop, std::int32_t i) {
  if (i >= 1 && i <= 4) writePrice(shop, i);
}

}  // namespace skill_shop

/*
 * Passes the start of the skill shop screen and its bound operations on to the shared shop
 * functions. Each call builds a fresh view of this component's fields. The price list, lock signs
 * and selected skill are references in that view, so what the shop writes stays in the component
 * for the next call, and a purchase acts on the skill that the last selection left in `skilln`.
 */
#include "game/frontend/skill_selection.h"

#include "platform/components/text.h"
#include "platform/object.h"

const vel::ClassBinding& SkillSelection::bindings() {
  using T = SkillSelection;
  static const vel::ClassBinding table = vel::BindingBuilder<T>("SkillSelection")
                                             .field("buyskillbtn", &T::buyskillbtn)
                                             .field("skillpricettext", &T::skillpricettext)
                                             .field("Diamondtext", &T::Diamondtext)
                                             .field("NotEnoughText", &T::NotEnoughText)
                                             .field("Can", &T::Can)
                                             .field("skillprice", &T::skillprice)
                                             .field("skilllocked", &T::skilllocked)
                                             .field("skilln", &T::skilln)
                                             .op("checkskillstatus", &T::checkskillstatus)
                                             .op("buyskillbtnclicked", &T::buyskillbtnclicked)
                                             .op("skillunlock", &T::skillunlock)
                                             .build();
  return table;
}

// `skilln`, `skillprice` and `skilllocked` are bound by reference, and the span of length 1 points
// at the member `Diamondtext` itself, so the view must not outlive this component.
SkillShopFields SkillSelection::shop() {
  return {"SkillSelection", buyskillbtn, skillpricettext, skillprice,       skilllocked,
          NotEnoughText,    Can,         skilln,          {&Diamondtext, 1}};
}

void SkillSelection::onStart() {
  skill_shop::refreshPrices(shop());
  skill_shop::refreshLocks(shop());
}

void SkillSelection::checkskillstatus(std::int32_t val) {
  skill_shop::checkskillstatus(shop(), val);
}

void SkillSelection::buyskillbtnclicked() {
  skill_shop::buyskillbtnclicked(shop());
}

void SkillSelection::skillunlock(std::int32_t i) {
  skill_shop::skillunlock(shop(), i);
}

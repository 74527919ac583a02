/*
 * Copies the stored cash and diamond balances into the texts of three kinds of menu component. It
 * reads the profile once, then visits each component the scene lists for a type, so callers must
 * store a new balance before calling showStored.
 */
#include "game/frontend/menu_balances.h"

#include <string>
#include <vector>

#include "game/frontend/car_selection_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/frontend/skill_selection.h"
#include "game/profile/profile_keys.h"
#include "platform/components/text.h"
#include "platform/format.h"
#include "platform/scene.h"

namespace menu_balances {

namespace {

void write(const std::vector<vel::Text*>& texts, const std::string& value) {
  for (vel::Text* t : texts)
    if (t != nullptr) t->setText(value);
}

// T selects the binding table used for the lookup. The callers' static_cast is unchecked, so it
// must name the same type as T.
template <class T>
const std::vector<vel::Component*>& all() {
  return vel::scene::componentsOf(T::bindings());
}

}  // namespace

void showStored() {
  const std::string cash = vel::decimal(keys::read(keys::Cash));
  const std::string diamonds = vel::decimal(keys::read(keys::Diamond));
  for (vel::Component* c : all<MainMenuScript>()) {
    auto* menu = static_cast<MainMenuScript*>(c);
    write(menu->cashText, cash);
    write(menu->Diamondtext, diamonds);
  }
  for (vel::Component* c : all<CarSelectionScript>()) {
    auto* shop = static_cast<CarSelectionScript*>(c);
    write(shop->cashText, cash);
    write(shop->Diamondtext, diamonds);
  }
  for (vel::Component* c : all<SkillSelection>())
    if (auto* t = static_cast<SkillSelection*>(c)->Diamondtext) t->setText(diamonds);
}

}  // namespace menu_balances

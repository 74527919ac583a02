// The balances as the menu scene shows them. Several screens show the same cash and diamonds
// (the top bar, the upgrades, the bank, the two shops), and each screen's component lists
// only some of those texts, so a change made on one screen is written to all of them here.
#pragma once

namespace menu_balances {

// Writes the stored "Cash" and "Diamond" (bare decimal) into every balance text of the menu's
// components: `MainMenuScript`, `CarSelectionScript` and `SkillSelection`, shown or hidden.
// Run after every change of a balance in the menu.
void showStored();

}  // namespace menu_balances

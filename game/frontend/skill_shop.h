// The skill shop's logic, written once for the two screens that sell skills: `SkillSelection`
// (the skill shop screen) and the skill operations of `CarSelectionScript` (the animal shop).
// Each component keeps the fields under their scene names and hands them over as a
// `SkillShopFields` view; the shop reads and writes the profile's skill keys and "Diamond".
//
// Skill s (0..4) is owned when "SkillLocked" s + 1 is nonzero; skill 0 is never sold. A skill
// number or an index of `skillprice`/`skilllocked` that the scene data lacks writes a warning
// naming the field and the step goes on without it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vel {
class GameObject;
class Text;
}  // namespace vel

struct SkillShopFields {
  const char* owner;  // the component's class name, for warnings
  vel::GameObject* buyskillbtn;
  vel::Text* skillpricettext;
  std::vector<std::int32_t>& skillprice;       // diamonds of skill s at s
  std::vector<vel::GameObject*>& skilllocked;  // lock sign of skill s at s
  vel::GameObject* NotEnoughText;              // notice template
  vel::GameObject* Can;                        // the canvas receiving each notice copy
  std::int32_t& skilln;                        // the skill last selected
  std::span<vel::Text* const> diamondDisplay;  // the texts of the diamond balance
};

namespace skill_shop {

inline constexpr int kSkills = 5;

// Shop start, step 1: a stored "SkillPrice" s replaces the designer's price of skill s.
void refreshPrices(const SkillShopFields& shop);
// Shop start, step 2: hides the lock sign of every owned skill (stored value exactly 1).
void refreshLocks(const SkillShopFields& shop);
// Selects skill `val`: shows the buy control with the price when it can be bought, else hides
// the control (the price text stays).
void checkskillstatus(const SkillShopFields& shop, std::int32_t val);
// Buys the selected skill, or, short of diamonds, puts one more notice copy on the canvas.
void buyskillbtnclicked(const SkillShopFields& shop);
// Writes the price of skill i (1..4) into the price text; other numbers do nothing.
void skillunlock(const SkillShopFields& shop, std::int32_t i);

}  // namespace skill_shop

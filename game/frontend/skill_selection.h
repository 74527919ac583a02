// The skill shop screen of the menu: pick a skill, see its price, buy it with diamonds. The
// shop logic is shared with the animal shop (skill_shop.h); this screen shows the balance in
// its one `Diamondtext`.
#pragma once

#include <cstdint>
#include <vector>

#include "game/frontend/skill_shop.h"
#include "platform/component.h"

namespace vel {
class Text;
}

class SkillSelection : public vel::Component {
  VEL_COMPONENT(SkillSelection)

 public:
  // --- Scene data ---
  vel::GameObject* buyskillbtn = nullptr;     // buy control of the selected skill
  vel::Text* skillpricettext = nullptr;       // price of the selected skill
  vel::Text* Diamondtext = nullptr;           // the diamond balance
  vel::GameObject* NotEnoughText = nullptr;   // notice template (carries DestroyScript)
  vel::GameObject* Can = nullptr;             // the screen's canvas
  std::vector<std::int32_t> skillprice;       // diamonds of skill s at s
  std::vector<vel::GameObject*> skilllocked;  // lock sign of skill s at s

  std::int32_t skilln = 0;  // the skill last selected

  void onStart() override;  // the shop start: prices and lock signs

  void checkskillstatus(std::int32_t val);
  void buyskillbtnclicked();
  void skillunlock(std::int32_t i);

 private:
  SkillShopFields shop();
};

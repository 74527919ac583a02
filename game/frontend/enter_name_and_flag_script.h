// The name and flag panel of the menu: the player types a name and picks a flag; OK stores
// both, marks the tutorial done ("Tutorial" = 1) and updates the menu's name text and flag.
// OK can be pressed only once a flag has been picked in this panel and the name is not empty.
//
// The panel opens by itself with the menu while no name is stored: the scene shows it, and the
// first time it becomes active in a scene it closes itself again when "Name" is stored. Opened
// later (the menu's profile control), it stays.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"

class MainMenuScript;

class EnterNameAndFlagScript : public vel::Component {
  VEL_COMPONENT(EnterNameAndFlagScript)

 public:
  // --- Scene data ---
  std::vector<vel::GameObject*> Flags;    // the panel's selection mark of flag i at i
  vel::GameObject* InputField = nullptr;  // carries the name's InputField
  vel::GameObject* OKBtn = nullptr;       // carries the confirm Button
  MainMenuScript* Handler = nullptr;      // the menu whose flag images and name text follow

  std::int32_t flagno = 0;  // the flag chosen (state)
  std::int32_t Count = 0;   // 1 once a flag has been picked in the panel (state)

  void onActivate() override;  // the first showing closes the panel when a name is stored
  void onStart() override;     // the stored flag and name on the menu
  void onUpdate() override;    // OK's rule

  void EnterNamesFlags(std::int32_t no);  // picks flag `no`
  void OkBtnClicked();

 private:
  const std::string* typedName() const;
  bool shownBefore_ = false;
};

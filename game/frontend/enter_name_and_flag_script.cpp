/*
 * Connects the name and flag panel to the stored profile and, through `Handler`, to the menu.
 * Picking a flag changes only this component's state; the profile and then the menu are brought up
 * to date when OK is pressed. In between, the per-frame update holds the confirm button to the
 * input field and to `Count`, so `OkBtnClicked` repeats neither check.
 */
#include "game/frontend/enter_name_and_flag_script.h"

#include <string>

#include "game/frontend/main_menu_script.h"
#include "game/profile/profile_keys.h"
#include "platform/components/button.h"
#include "platform/components/input_field.h"
#include "platform/components/text.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/profile.h"
#include "platform/scene.h"

const vel::ClassBinding& EnterNameAndFlagScript::bindings() {
  using T = EnterNameAndFlagScript;
  static const vel::ClassBinding table = vel::BindingBuilder<T>("EnterNameAndFlagScript")
                                             .field("Flags", &T::Flags)
                                             .field("InputField", &T::InputField)
                                             .field("OKBtn", &T::OKBtn)
                                             .field("Handler", &T::Handler)
                                             .field("flagno", &T::flagno)
                                             .field("Count", &T::Count)
                                             .op("EnterNamesFlags", &T::EnterNamesFlags)
                                             .op("OkBtnClicked", &T::OkBtnClicked)
                                             .build();
  return table;
}

// Points into the input field's own text, so callers see what is typed now; null means there is no
// field, which differs from an empty name.
const std::string* EnterNameAndFlagScript::typedName() const {
  if (InputField == nullptr) return nullptr;
  const auto* field = InputField->get<vel::InputField>();
  return field != nullptr ? &field->text : nullptr;
}

void EnterNameAndFlagScript::onActivate() {
  if (shownBefore_) return;
  // Set before the panel may close itself, so a later showing passes straight through and stays
  // open.
  shownBefore_ = true;
  if (vel::profile().hasKey(keys::Name.name)) object().setActive(false);
}

void EnterNameAndFlagScript::onStart() {
  flagno = keys::read(keys::Flag);
  if (Handler == nullptr) {
    vel::logWarning("EnterNameAndFlagScript.Handler is not set");
    return;
  }
  vel::show(vel::elementAt(Handler->Flag, flagno, "MainMenuScript.Flag"));
  if (Handler->NameText != nullptr) Handler->NameText->setText(keys::read(keys::Name));
}

void EnterNameAndFlagScript::onUpdate() {
  if (OKBtn == nullptr) return;
  auto* ok = OKBtn->get<vel::Button>();
  if (ok == nullptr) return;
  const std::string* name = typedName();
  // Only emptiness is tested, so a name made of spaces enables OK.
  ok->interactable = Count == 1 && name != nullptr && !name->empty();
}

void EnterNameAndFlagScript::EnterNamesFlags(std::int32_t no) {
  for (vel::GameObject* mark : Flags) vel::hide(mark);
  flagno = no;
  vel::show(vel::elementAt(Flags, no, "EnterNameAndFlagScript.Flags"));
  // Nothing in this class sets it back to 0, so OK then depends on the name alone.
  Count = 1;
}

void EnterNameAndFlagScript::OkBtnClicked() {
  const std::string* typed = typedName();
  const std::string name = typed != nullptr ? *typed : std::string();
  keys::write(keys::Flag, flagno);
  keys::write(keys::Name, name);
  keys::write(keys::Tutorial, 1);
  // The profile is already written here, so without a `Handler` only the menu's refresh is lost.
  if (Handler == nullptr) {
    vel::logWarning("EnterNameAndFlagScript.Handler is not set");
    return;
  }
  Handler->HideFlags();
  vel::show(vel::elementAt(Handler->Flag, flagno, "MainMenuScript.Flag"));
  if (Handler->NameText != nullptr) Handler->NameText->setText(name);
}

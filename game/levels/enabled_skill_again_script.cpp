/*
 * Runs a button's cool-down with the image's fill as the timer, so no separate clock is kept.
 * `DisabledBtn` sets `isstart` and empties the image, `onUpdate` adds to the fill while the flag
 * is set, and `EnabledBtn` clears the flag and releases the button. Calling `DisabledBtn` again in
 * the middle starts the wait over from zero.
 */
#include "game/levels/enabled_skill_again_script.h"

#include "platform/components/button.h"
#include "platform/components/image.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/time.h"

namespace {
constexpr float kRefillPerSecond = 0.05f;
// Float steps of 1/60 s add up to a hair below 1 after 20 s; a full image is one within this.
constexpr float kFull = 1.0f - 1e-5f;
}  // namespace

const vel::ClassBinding& EnabledSkillAgainScript::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<EnabledSkillAgainScript>("EnabledSkillAgainScript")
          .field("isstart", &EnabledSkillAgainScript::isstart)
          .op("DisabledBtn", &EnabledSkillAgainScript::DisabledBtn)
          .op("EnabledBtn", &EnabledSkillAgainScript::EnabledBtn)
          .build();
  return table;
}

vel::Button* EnabledSkillAgainScript::button() {
  auto* b = object().get<vel::Button>();
  if (b == nullptr)
    vel::logWarning("EnabledSkillAgainScript on " + object().path() + ": no Button");
  return b;
}

vel::Image* EnabledSkillAgainScript::image() {
  auto* i = object().get<vel::Image>();
  if (i == nullptr) vel::logWarning("EnabledSkillAgainScript on " + object().path() + ": no Image");
  return i;
}

void EnabledSkillAgainScript::onStart() {
  isstart = false;
}

void EnabledSkillAgainScript::DisabledBtn() {
  // Set even if the button or image is missing; `onUpdate` then ends the cool-down by itself when
  // there is no image to fill.
  isstart = true;
  if (vel::Button* b = button()) b->interactable = false;
  if (vel::Image* i = image()) i->setFill(0);
}

void EnabledSkillAgainScript::EnabledBtn() {
  isstart = false;
  if (vel::Button* b = button()) b->interactable = true;
  if (vel::Image* i = image()) i->setFill(1);
}

void EnabledSkillAgainScript::onUpdate() {
  if (!isstart) return;
  // Looked up directly and not through `image()`, because `EnabledBtn` calls that helper and so
  // already logs the missing image, once per cool-down.
  vel::Image* i = object().get<vel::Image>();
  if (i == nullptr) {  // nothing to refill: release the button rather than lock it for good
    EnabledBtn();
    return;
  }
  // A frame of 0.02 s adds 0.001, so about 1000 such frames fill the image.
  i->setFill(i->fill() + vel::time::deltaTime() * kRefillPerSecond);
  // `EnabledBtn` also sets the fill to exactly 1, which removes the small remainder the tolerance
  // lets through.
  if (i->fill() >= kFull) EnabledBtn();
}

// The player handler's completion events and the cut-scene steps they request by name. They
// keep no state: a second start repeats the same steps, and the level controller's completion
// takes effect once.
#include <string>

#include "game/levels/player_handler_script.h"
#include "game/play/gameplay_handler_script.h"
#include "platform/components/joystick.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace {

// The log line of the completion events that lead to the level controller's completion.
constexpr const char* kCompletionLine = "Abc";

}  // namespace

void PlayerHandlerScript::fadeAndHideButtons() {
  vel::show(BlackImg);
  vel::hide(buttons());
}

void PlayerHandlerScript::NCompleteEventCall() {
  vel::log(kCompletionLine);
  fadeAndHideButtons();
  if (haveHandler("Comp")) Handler->Comp();
  invokeAfter("BlackImgFalse", 1);
}

void PlayerHandlerScript::CompleteEventCall() {
  vel::log(kCompletionLine);
  fadeAndHideButtons();
  invokeAfter("EndCutSceneOn", 1);
  invokeAfter("BlackImgFalse", 2);
  invokeAfter("GameComplete", 1);
}

void PlayerHandlerScript::MCompleteEventCall() {
  vel::log(kCompletionLine);
  fadeAndHideButtons();
  // The delayed calls below still fire when this hides the handler's own object.
  vel::hide(player());
  invokeAfter("levellovescene", 1);
  invokeAfter("BlackImgFalse", 2);
  invokeAfter("GameComplete", 1);
}

void PlayerHandlerScript::sixCompleteEventCall() {
  vel::log(kCompletionLine);
  fadeAndHideButtons();
  vel::hide(player());
  invokeAfter("leve6cut", 1);
  invokeAfter("BlackImgFalse", 2);
  invokeAfter("GameComplete", 1);
}

void PlayerHandlerScript::GCompleteEventCall() {
  vel::log(kCompletionLine);
  fadeAndHideButtons();
  invokeAfter("BlackImgFalse", 0.5f);
  invokeAfter("GameComplete", 0);
}

void PlayerHandlerScript::twelveCompleteEventCall() {
  vel::log(kCompletionLine);
  fadeAndHideButtons();
  invokeAfter("BlackImgFalse", 0.5f);
  if (haveHandler("Comp")) Handler->Comp();
}

void PlayerHandlerScript::fourteenlevel() {
  fadeAndHideButtons();
  vel::hide(vel::childAt(player(), {8}));
  vel::show(levelChild({3}));
  invokeAfter("BlackImgFalse", 1);
  invokeAfter("GameComplete", 5);
}

void PlayerHandlerScript::JumpStopEventCall() {
  vel::show(BlackImg);
  invokeAfter("ChildOn", 1);
  invokeAfter("BlackImgFalse", 2);
}

void PlayerHandlerScript::GameComplete() {
  if (haveHandler("Comp")) Handler->Comp();
}

void PlayerHandlerScript::BlackImgFalse() {
  vel::hide(BlackImg);
}

void PlayerHandlerScript::EndCutSceneOn() {}

void PlayerHandlerScript::levellovescene() {
  vel::hide(levelChild({1}));
  vel::show(levelChild({5}));
}

void PlayerHandlerScript::leve6cut() {
  vel::show(levelChild({5}));
}

void PlayerHandlerScript::ChildOn() {
  vel::GameObject& root = object().root();
  vel::hide(vel::childAt(&root, {1}));
  vel::hide(vel::childAt(&root, {0}));
  vel::GameObject* animal = vel::childAt(&root, {2});
  if (animal == nullptr) return;  // the joystick keeps the animal it steers
  vel::show(animal);
  if (auto* joystick = vel::scene::find<vel::Joystick>()) {
    joystick->setAnimal(animal);
  } else {
    vel::logWarning("ChildOn: no Joystick in the scene");
  }
}

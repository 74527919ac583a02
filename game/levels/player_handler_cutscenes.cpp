// The player handler's two timed closing scenes: level 11's den feast and level 12's swamp.
// Both wait in scaled game time, so a pause holds them.
#include "game/levels/player_handler_script.h"
#include "game/play/gameplay_handler_script.h"
#include "game/wildlife/ai_w_alk.h"
#include "platform/components/animator.h"
#include "platform/components/rigid_body.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace {

// Raises a bool parameter on the object's own Animator; a missing one costs a warning and the
// scene goes on.
void setFlag(vel::GameObject* o, const char* flag) {
  if (o == nullptr) return;  // its look-up has already warned
  if (auto* a = o->get<vel::Animator>()) {
    a->setBool(flag, true);
  } else {
    vel::logWarning("no Animator on " + o->path());
  }
}

}  // namespace

// Looked up afresh at each use, so no pointer to the walker is held across a wait.
AiWAlk* PlayerHandlerScript::walker() {
  auto* w = vel::scene::find<AiWAlk>();
  if (w == nullptr) vel::logWarning("level11: no AiWAlk in the scene");
  return w;
}

// The waits add up to 1.5 + 1.5 + 4 + 0.5 = 7.5 s before CompleteEventCall, which itself requests
// GameComplete 1 s later.
vel::Sequence PlayerHandlerScript::level11() {
  vel::hide(levelChild({3}));
  co_await vel::waitSeconds(1.5f);

  // The branch falls.
  if (vel::GameObject* branch = levelChild({4, 2});
      branch != nullptr && branch->get<vel::RigidBody>() == nullptr)
    branch->add<vel::RigidBody>();
  if (haveHandler("obj3")) vel::show(Handler->obj3);
  co_await vel::waitSeconds(1.5f);

  if (haveHandler("obj3")) vel::show(Handler->obj3);
  if (AiWAlk* w = walker()) w->Walk = true;
  co_await vel::waitSeconds(4);

  if (AiWAlk* w = walker()) {
    w->Walk = false;
    w->Sniff = true;
  }
  co_await vel::waitSeconds(0.5f);

  CompleteEventCall();
}

vel::Sequence PlayerHandlerScript::level2cutsce() {
  co_await vel::waitSeconds(3);

  vel::hide(levelChild({2, 1, 1}));
  vel::show(levelChild({2, 2, 1}));
  co_await vel::waitSeconds(4);

  vel::show(BlackImg);
  vel::hide(levelChild({2}));
  vel::show(levelChild({3}));
  // The fade image covers the swap from child 2 to child 3 and lifts 0.5 s into the 6 s wait
  // below.
  invokeAfter("BlackImgFalse", 0.5f);
  co_await vel::waitSeconds(6);

  // Set at 3 + 4 + 6 = 13 s, immediately before the completion event raises the fade again.
  setFlag(levelChild({3, 1, 0, 0}), "Death");
  setFlag(levelChild({3, 1, 1, 0}), "Idle");
  setFlag(levelChild({3, 1, 1, 1}), "Idle");
  GCompleteEventCall();
}

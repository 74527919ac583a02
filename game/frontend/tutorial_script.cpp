/*
 * Steps through the tutorial with one index, `count`, that selects the control, hand and prompt of
 * the current step from three parallel lists. Confirming moves the index on until the list of
 * controls runs out, then takes the same path as skipping: record completion, show the loading
 * panel and reload after a delay. The length of `Btns` alone sets the number of steps.
 */
#include "game/frontend/tutorial_script.h"

#include "game/profile/profile_keys.h"
#include "platform/components/text.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace {
constexpr float kRestartDelay = 4.8f;
}

const vel::ClassBinding& TutorialScript::bindings() {
  using T = TutorialScript;
  static const vel::ClassBinding table = vel::BindingBuilder<T>("TutorialScript")
                                             .field("Btns", &T::Btns)
                                             .field("Hands", &T::Hands)
                                             .field("DisplayObjectives", &T::DisplayObjectives)
                                             .field("Displaytext", &T::Displaytext)
                                             .field("Loading", &T::Loading)
                                             .field("count", &T::count)
                                             .op("OkbtnClicked", &T::OkbtnClicked)
                                             .op("skipbtnclicked", &T::skipbtnclicked)
                                             .op("restartScene", &T::restartScene)
                                             .build();
  return table;
}

void TutorialScript::onStart() {
  count = 0;
  vel::show(vel::elementAt(Btns, 0, "TutorialScript.Btns"));
  vel::show(vel::elementAt(Hands, 0, "TutorialScript.Hands"));
}

void TutorialScript::OkbtnClicked() {
  // The size is made signed before 1 is subtracted, so an empty list gives -1 and the first
  // confirmation ends the tutorial instead of wrapping to a huge limit. With 3 controls, two
  // confirmations move `count` to 1 and 2, and the third ends it.
  if (count >= static_cast<std::int32_t>(Btns.size()) - 1) {
    skipbtnclicked();
    return;
  }
  ++count;
  vel::show(vel::elementAt(Btns, count, "TutorialScript.Btns"));
  vel::hide(vel::elementAt(Hands, count - 1, "TutorialScript.Hands"));
  vel::show(vel::elementAt(Hands, count, "TutorialScript.Hands"));
  // A missing prompt does not hold up the step: the control and hand have already changed, and the
  // previous text stays.
  if (static_cast<std::size_t>(count) < DisplayObjectives.size()) {
    if (Displaytext != nullptr) Displaytext->setText(DisplayObjectives[count]);
  } else {
    vel::logWarning("index " + std::to_string(count) +
                    " out of range of TutorialScript.DisplayObjectives (" +
                    std::to_string(DisplayObjectives.size()) + " entries)");
  }
}

void TutorialScript::skipbtnclicked() {
  // Written before the delay, so the mark is already set when the reloaded scene starts.
  keys::write(keys::Tutorial, 1);
  vel::show(Loading);
  invokeAfter("restartScene", kRestartDelay);
}

void TutorialScript::restartScene() {
  vel::scene::reload();
}

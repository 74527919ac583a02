#include "app/play/first_run.h"

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "app/play/screen_controls.h"
#include "engine/engine.h"
#include "game/frontend/tutorial_script.h"
#include "game/play/gameplay_handler_script.h"
#include "platform/components/button.h"
#include "platform/components/text.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace vel::app {

namespace {

// How long a player reads a prompt before confirming it, in game seconds.
constexpr double kReadingTime = 2.0;
// The cut-scene takes 17 s, each prompt a few more and the reload 4.8 s; this bounds a run
// whose tutorial never ends, in unscaled seconds.
constexpr double kLimit = 300.0;

}  // namespace

bool playFirstRun(Engine& engine, std::ostream& out) {
  out << "first run: the tutorial cut-scene plays\n";
  const double limit = engine.unscaledTime() + kLimit;
  std::string shownPrompt;
  double promptSince = -1;
  bool ended = false;

  while (engine.unscaledTime() < limit) {
    engine.frame();
    // The first-run scene sets no level up; a level number means the reload has happened.
    const auto* lc = scene::find<GameplayHandlerScript>();
    if (lc != nullptr && lc->curentLevel >= 1) {
      out << fmt::format("tutorial done: level {} starts\n", lc->curentLevel);
      return true;
    }
    auto* tutorial = scene::find<TutorialScript>();
    if (tutorial == nullptr || !shown(&tutorial->object()) || ended) continue;

    if (shown(tutorial->Loading)) {
      out << "tutorial: loading\n";
      ended = true;
      continue;
    }
    const std::string prompt =
        tutorial->Displaytext != nullptr ? tutorial->Displaytext->text : std::string();
    const double now = engine.scaledTime();
    if (promptSince < 0 || prompt != shownPrompt) {
      out << fmt::format("tutorial {}: {}\n", tutorial->count + 1, prompt);
      shownPrompt = prompt;
      promptSince = now;
    }
    if (now - promptSince < kReadingTime) continue;
    Button* ok = buttonFor(&tutorial->object(), "OkbtnClicked");
    if (ok == nullptr) {
      out << "no control bound to OkbtnClicked on the tutorial screen\n";
      return false;
    }
    if (pressControl(*ok, "OK", out))
      promptSince = now;  // the same prompt again (a step without one) is read anew
  }
  out << "stopped: the tutorial did not end\n";
  return false;
}

}  // namespace vel::app

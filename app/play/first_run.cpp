#include "app/play/first_run.h"

#include <fmt/format.h>

#include <string>
#include <string_view>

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

Button* buttonBoundTo(GameObject* root, std::string_view operation) {
  if (root == nullptr) return nullptr;
  if (auto* b = root->get<Button>()) {
    for (const std::string& op : b->operations)
      if (op == operation) return b;
  }
  for (GameObject* c : root->children())
    if (Button* b = buttonBoundTo(c, operation)) return b;
  return nullptr;
}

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
    if (tutorial == nullptr || !tutorial->object().activeInHierarchy() || ended) continue;

    if (tutorial->Loading != nullptr && tutorial->Loading->activeInHierarchy()) {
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
    Button* ok = buttonBoundTo(&tutorial->object(), "OkbtnClicked");
    if (ok == nullptr) {
      out << "no control bound to OkbtnClicked on the tutorial screen\n";
      return false;
    }
    if (ok->click()) {
      out << fmt::format("pressed: {}\n", ok->label.empty() ? "OK" : ok->label);
      promptSince = now;  // the same prompt again (a step without one) is read anew
    }
  }
  out << "stopped: the tutorial did not end\n";
  return false;
}

}  // namespace vel::app

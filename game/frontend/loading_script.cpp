/*
 * Runs the timed loading screen and then opens the menu. onStart finds the bar, starts the ad
 * service and launches the sequence LT, which changes the text, shows and hides the ads and
 * finally loads the menu scene. Meanwhile onUpdate fills the bar on its own clock, linked to the
 * sequence only by isloading.
 */
#include "game/frontend/loading_script.h"

#include "game/profile/profile_keys.h"
#include "game/scene_names.h"
#include "platform/components/image.h"
#include "platform/components/text.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/services.h"
#include "platform/time.h"

namespace {
constexpr float kBarPerSecond = 0.2f;
}  // namespace

const vel::ClassBinding& LoadingScript::bindings() {
  using L = LoadingScript;
  static const vel::ClassBinding table =
      vel::BindingBuilder<L>("LoadingScript")
          .field("LoadingText", &L::LoadingText)
          .field("isloading", &L::isloading)
          .op("ShowMRecAD", &L::ShowMRecAD)
          .op("ShowAppOpenAdWithDelay", &L::ShowAppOpenAdWithDelay)
          .sequence("LT", &L::LT)
          .build();
  return table;
}

void LoadingScript::onStart() {
  // If the child is missing, bar_ stays null and onUpdate skips the bar; the texts and the scene
  // change still run.
  if (vel::GameObject* o = vel::childAt(&object(), {0, 0})) {
    bar_ = o->get<vel::Image>();
    if (bar_ == nullptr) vel::logWarning("LoadingScript: the bar " + o->path() + " has no Image");
  }
  // Must come before the sequence, which shows ads through this service.
  vel::ads().initialize();
  startSequence(LT());
}

void LoadingScript::onUpdate() {
  if (isloading && bar_) bar_->setFill(bar_->fill() + kBarPerSecond * vel::time::deltaTime());
}

vel::Sequence LoadingScript::LT() {
  isloading = true;
  object().setActive(true);
  say("Collecting Information...");
  co_await vel::waitSeconds(1);
  say("Loading Assets...");
  co_await vel::waitSeconds(1.5);
  ShowMRecAD();
  say("Setting Envoirnment...");
  co_await vel::waitSeconds(4);
  // Called whatever "NoAds" says, 6.5 s into the sequence (1 + 1.5 + 4).
  vel::ads().hideMediumRectangle();
  say("Finalizing Gameplay...");
  co_await vel::waitSeconds(1);
  say("Load Game...");
  co_await vel::waitSeconds(1);
  ShowAppOpenAdWithDelay();
  co_await vel::waitSeconds(1);
  vel::scene::load(scenes::Menu);
}

void LoadingScript::say(const char* line) {
  // Looked up for every line; without a Text each line logs a warning and the sequence goes on.
  vel::Text* text = LoadingText ? LoadingText->get<vel::Text>() : nullptr;
  if (text)
    text->setText(line);
  else
    vel::logWarning("LoadingScript on " + object().path() + ": LoadingText has no Text");
}

void LoadingScript::ShowMRecAD() {
  if (keys::read(keys::NoAds) == 0) vel::ads().showTopMediumRectangle();
}

void LoadingScript::ShowAppOpenAdWithDelay() {
  if (keys::read(keys::NoAds) == 0 && vel::ads().appOpenReady()) vel::ads().showAppOpen();
}

// The loading scene, the first scene of the game: starts the advertising service, shows its
// progress texts with a filling bar and two ads, and loads "MainMenu" 9.5 s after the start.
// The bar is the image on child 0 of child 0 of this component's own object.
#pragma once

#include "platform/component.h"

namespace vel {
class Image;
}

class LoadingScript : public vel::Component {
  VEL_COMPONENT(LoadingScript)

 public:
  vel::GameObject* LoadingText = nullptr;  // scene data: carries the progress text
  bool isloading = false;                  // the sequence has begun: the bar grows

  void onStart() override;
  void onUpdate() override;  // bar fill += 0.2 per second while loading
  vel::Sequence LT();        // the timed progress texts, ending in the menu
  void ShowMRecAD();
  void ShowAppOpenAdWithDelay();

 private:
  void say(const char* line);
  vel::Image* bar_ = nullptr;  // found on start
};

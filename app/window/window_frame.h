// What the window's systems share from one frame to the next: the UI as the last present laid
// it out (the input system hit-tests the pointer against it) and the window's own toggles.
#pragma once

#include "engine/ui/ui_layout.h"

namespace vel {
class UiInteraction;
}

namespace vel::app {

struct WindowFrame {
  UiLayout layout;
  UiInteraction* ui = nullptr;   // null while the UI cannot be drawn (a missing font)
  bool uiOwnsKeys = true;        // no level is being played under the UI (a menu, a dialog)
  float pixelsPerPoint = 1;      // framebuffer pixels per window coordinate (high DPI)
  bool overlay = false;          // the frame-time overlay (F3 or the bound key)
  bool screenshotAsked = false;  // F12
};

}  // namespace vel::app

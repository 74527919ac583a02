// The status file, rewritten at every present for tests that drive the window: the frame, the
// time and the player's position (or "none"), the scene, the notices, the steered animal's
// heading (degrees from +z towards +x) and place ("heading DEG X Z"), the minimap's marks
// ("marker KIND X Z"), the things in sight ("thing KIND X Z marked") and the edge arrows, in
// world units, then one line per control a player can press ("button X Y W H PATH"), per shown
// text ("text X Y W H PATH"), per input field ("field X Y W H PATH", a tab, its text) and for
// the joystick ("stick X Y W H PATH") and per control held down for an action, such as the
// Sprint control ("hold X Y W H PATH"), in pixels.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/window/window_frame.h"
#include "engine/engine_system.h"
#include "engine/ui/edge_arrows.h"

namespace vel::app {

class NoticeSystem;

class StatusFileSystem : public EngineSystem {
 public:
  StatusFileSystem(std::string path, const WindowFrame& frame, const UiInteraction& ui,
                   const NoticeSystem& notices)
      : path_(std::move(path)), frame_(frame), ui_(ui), notices_(notices) {}
  std::string_view name() const override { return "status file"; }
  SystemPhase phase() const override { return SystemPhase::Present; }
  void run(Engine& engine) override;

 private:
  std::string path_;
  const WindowFrame& frame_;
  const UiInteraction& ui_;
  const NoticeSystem& notices_;
  std::vector<EdgeArrow> arrows_;  // kept between frames
};

}  // namespace vel::app

/*
 * Draws and presents one displayed frame in separate systems that share a WindowFrame and the
 * renderer. The world is drawn first, then the UI is laid out with the renderer's view-projection
 * and drawn over it, and notices follow. The UI step also leaves the layout, the pixel ratio and
 * the owner of the keys in the frame for later input. A screenshot reads the pixels back, so it
 * has to run after whatever it should show.
 */
#include "app/window/window_systems.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <algorithm>

#include "app/window/notices.h"
#include "app/window/screenshot.h"
#include "engine/engine.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_pass.h"
#include "engine/ui/ui_interaction.h"
#include "platform/components/joystick.h"
#include "platform/object.h"

namespace vel::app {

namespace {

// Whether a level is being played under the UI: a shown joystick that no dialog covers.
bool levelUnderUi(const UiLayout& layout, const UiInteraction& ui) {
  // The first shown joystick decides, tested at its centre: a 100 by 100 one at (20, 500) is
  // probed at (70, 550).
  for (const UiNode& n : layout.nodes())
    if (n.shown && n.object->get<Joystick>() != nullptr)
      return !ui.hit(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2).blocked;
  return false;
}

}  // namespace

void RenderSystem::run(Engine& engine) {
  int w = 0, h = 0;
  glfwGetFramebufferSize(window_, &w, &h);
  // The time drawn: as far into the last step as the interpolation says.
  const double now =
      engine.scaledTime() - (1 - engine.interpolation()) * static_cast<double>(engine.deltaTime());
  // With a scaled time of 10 s, a 0.02 s step and an interpolation of 0.25, the time drawn is
  // 9.985 s. If the clock goes back, the animations get 0 rather than a negative advance, and the
  // next frame counts from the new time.
  renderer_.draw(engine, w, h, static_cast<float>(std::max(0.0, now - last_)));
  last_ = now;
}

void ViewSteerSystem::run(Engine& engine) {
  controls_.steerCamera(devices_, engine);
  engine.linksService().poll();
}

void UiDrawSystem::run(Engine& engine) {
  // Without a scene the frame keeps its last layout and key ownership.
  if (engine.scene() == nullptr) return;
  int fw = 0, fh = 0, ww = 0, wh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  glfwGetWindowSize(window_, &ww, &wh);
  // A 2560 pixel framebuffer in a 1280 wide window gives 2; a window of zero width gives 1 instead
  // of a division by zero.
  frame_.pixelsPerPoint = ww > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1;
  const PlayerSettings& player = engine.playerSettings().values;
  frame_.layout.update(*engine.scene(), static_cast<float>(fw), static_cast<float>(fh),
                       player.uiScale, renderer_.viewProj().data());
  if (frame_.ui != nullptr) {
    // The refresh comes first because levelUnderUi hit-tests through the interaction, which must
    // know this frame's layout.
    frame_.ui->refresh(frame_.layout);
    frame_.uiOwnsKeys = !levelUnderUi(frame_.layout, *frame_.ui);
  }
  render::UiLook look;
  look.time = static_cast<float>(engine.unscaledTime());
  look.highContrast = player.highContrast;
  pass_.draw(engine, frame_.layout, frame_.ui, fw, fh, look);
}

void NoticeSystem::run(Engine& engine) {
  const auto now = std::chrono::steady_clock::now();
  const double real = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  // A moving average starting from 0: steady 16 ms frames read 1.6, then 3.04, and climb towards
  // 16. It is kept up while the overlay is hidden.
  frameMs_ = frameMs_ * 0.9 + real * 1000 * 0.1;
  const std::uint64_t steps = engine.frameCount() - steps_;
  steps_ = engine.frameCount();

  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  update(engine, fw);
  if (frame_.overlay) {
    const auto& s = renderer_.stats();
    // The overlay's lines go into a copy, since lines_ is rebuilt only on a change and would
    // otherwise grow each frame.
    shown_ = lines_;
    shown_.insert(
        shown_.end(),
        {fmt::format("{:.2f} ms  ({:.0f} fps)", frameMs_, frameMs_ > 0 ? 1000 / frameMs_ : 0),
         fmt::format("quality {}  draws {}  instances {}  skinned {}", renderer_.quality(),
                     s.drawCalls, s.instances, s.skinned),
         fmt::format("{}x{}  steps {}", fw, fh, steps)});
    renderer_.drawText(shown_, fw, fh);
  } else if (!lines_.empty()) {
    renderer_.drawText(lines_, fw, fh);
  }
}

void NoticeSystem::update(Engine& engine, int width) {
  const bool unsaved = !engine.profileSaved();
  // width_ starts at 0, so the first call with a real width builds the notices, including a UI
  // problem known from construction.
  if (unsaved == unsaved_ && engine.failedLoad() == failedLoad_ && width == width_) return;
  unsaved_ = unsaved;
  failedLoad_ = engine.failedLoad();
  width_ = width;
  notices_.clear();
  if (unsaved)
    notices_.push_back("Saving failed: your progress is not being stored in " + profile_.string() +
                       ". Make room on its disk (or close the program using it); the game "
                       "keeps trying.");
  if (!failedLoad_.empty()) notices_.push_back("The game cannot go on: the " + failedLoad_);
  if (!uiProblem_.empty())
    notices_.push_back("The menus and the HUD cannot be drawn: " + uiProblem_);
  lines_.clear();
  // The built-in text is at most 12 pixels a character at its scale.
  const auto columns = static_cast<std::size_t>(std::max(20, (width - 24) / 12));
  // A width of 1280 gives 104 columns. The floor of 20 also keeps a tiny width from turning
  // negative and becoming a huge unsigned count.
  for (const std::string& n : notices_)
    for (std::string& line : wrapNotice(n, columns)) lines_.push_back(std::move(line));
}

void ScreenshotSystem::run(Engine&) {
  if (!frame_.screenshotAsked) return;
  frame_.screenshotAsked = false;
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  renderer_.readPixels(fw, fh, rgb_);
  // Written beside the target and then renamed over it, so a failed write leaves an earlier
  // screenshot intact.
  const std::string tmp = path_ + ".tmp.png";
  if (writePng(tmp, fw, fh, rgb_)) {
    std::error_code ec;
    std::filesystem::rename(tmp, path_, ec);
  }
}

}  // namespace vel::app

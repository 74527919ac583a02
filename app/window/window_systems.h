// The window's present phase, in list order after the sound: the world drawn, the view steered
// with the look axes, the UI laid out and drawn over the world, the notices or the frame-time
// overlay, the status file and a screenshot asked for with F12.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/window/controls.h"
#include "app/window/window_frame.h"
#include "engine/engine_system.h"
#include "engine/ui/edge_arrows.h"

struct GLFWwindow;

namespace vel::render {
class Renderer;
class UiPass;
}  // namespace vel::render

namespace vel::app {

// Draws the scene with the scaled time since the last present advancing the animations (and
// the step poses recorded by a StepPoseSystem for motion between steps).
class RenderSystem : public EngineSystem {
 public:
  RenderSystem(render::Renderer& renderer, GLFWwindow* window)
      : renderer_(renderer), window_(window) {}
  std::string_view name() const override { return "render"; }
  SystemPhase phase() const override { return SystemPhase::Present; }
  void run(Engine& engine) override;

 private:
  render::Renderer& renderer_;
  GLFWwindow* window_;
  double last_ = 0;
};

// Once per displayed frame: the orbit camera turns with the look axes, and the link openers
// that have ended are reaped.
class ViewSteerSystem : public EngineSystem {
 public:
  explicit ViewSteerSystem(devices::DeviceInput& devices) : devices_(devices) {}
  std::string_view name() const override { return "view steering"; }
  SystemPhase phase() const override { return SystemPhase::Present; }
  void run(Engine& engine) override;

 private:
  devices::DeviceInput& devices_;
  GameControls controls_;
};

// Lays the UI out at the window's size, the player's UI scale and the world's camera, and draws
// it over the world; the interaction (if any) learns where the controls are now.
class UiDrawSystem : public EngineSystem {
 public:
  UiDrawSystem(render::Renderer& renderer, render::UiPass& pass, GLFWwindow* window,
               WindowFrame& frame)
      : renderer_(renderer), pass_(pass), window_(window), frame_(frame) {}
  std::string_view name() const override { return "ui draw"; }
  SystemPhase phase() const override { return SystemPhase::Present; }
  void run(Engine& engine) override;

 private:
  render::Renderer& renderer_;
  render::UiPass& pass_;
  GLFWwindow* window_;
  WindowFrame& frame_;
};

// What the player must know whatever the screen shows, rebuilt only when it changes: the
// profile not being saved, a scene that failed to load, a UI that cannot be drawn. Drawn in
// the built-in text, under the frame-time overlay while that is on.
class NoticeSystem : public EngineSystem {
 public:
  NoticeSystem(render::Renderer& renderer, GLFWwindow* window, const WindowFrame& frame,
               std::filesystem::path profile, std::string uiProblem)
      : renderer_(renderer),
        window_(window),
        frame_(frame),
        profile_(std::move(profile)),
        uiProblem_(std::move(uiProblem)) {}
  std::string_view name() const override { return "notices"; }
  SystemPhase phase() const override { return SystemPhase::Present; }
  void run(Engine& engine) override;
  const std::vector<std::string>& notices() const { return notices_; }  // one a reason

 private:
  void update(Engine& engine, int width);

  render::Renderer& renderer_;
  GLFWwindow* window_;
  const WindowFrame& frame_;
  std::filesystem::path profile_;
  std::string uiProblem_;  // why the UI is not drawn (a missing font)
  bool unsaved_ = false;   // the notices as last built
  std::string failedLoad_;
  int width_ = 0;
  std::vector<std::string> notices_;
  std::vector<std::string> lines_;  // wrapped to the window's width
  std::vector<std::string> shown_;  // with the overlay's lines
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  double frameMs_ = 0;
  std::uint64_t steps_ = 0;  // the engine's step count at the last present
};

// A screenshot asked for with F12 in a run without --frames, written over `path` whole.
class ScreenshotSystem : public EngineSystem {
 public:
  ScreenshotSystem(render::Renderer& renderer, GLFWwindow* window, WindowFrame& frame,
                   std::string path)
      : renderer_(renderer), window_(window), frame_(frame), path_(std::move(path)) {}
  std::string_view name() const override { return "screenshot"; }
  SystemPhase phase() const override { return SystemPhase::Present; }
  void run(Engine& engine) override;

 private:
  render::Renderer& renderer_;
  GLFWwindow* window_;
  WindowFrame& frame_;
  std::string path_;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace vel::app

// `vellicor window`: opens the window, runs the game from "Loading" (or straight into a level)
// and draws it. The game's fixed step is driven from real time by an accumulator (several
// steps or none per displayed frame); `--frames N` runs exactly one step per displayed frame,
// so screenshots are repeatable.
#include "app/window/window_command.h"

#include <epoxy/gl.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>

#include "app/autoplay/bot_system.h"
#include "app/cli/option_checks.h"
#include "app/commands.h"
#include "app/compose_engine.h"
#include "app/data_dir.h"
#include "app/play/play_store.h"
#include "app/window/controls.h"
#include "app/window/notices.h"
#include "app/window/screenshot.h"
#include "app/window/settings_file.h"
#include "app/window/settings_window.h"
#include "app/window/status_file.h"
#include "app/window/ui_input_system.h"
#include "app/window/window_events.h"
#include "app/window/window_frame.h"
#include "app/window/window_systems.h"
#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/files/data_files.h"
#include "engine/input/device_input.h"
#include "engine/profile/profile_stores.h"
#include "engine/registry.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_pass.h"
#include "engine/render/world.h"
#include "engine/ui/ui_interaction.h"
#include "game/profile/profile_keys.h"
#include "game/scene_names.h"

namespace vel::app {

namespace {

// Beside the installed scenes, or the source tree's for a program run from its build folder.
std::filesystem::path assetsDir() {
  return dataDir() / "assets";
}

// The UI font: the copy installed with the game, else the system's that the build found.
std::filesystem::path uiFont(std::string& missing) {
  return findUiFont({dataDir() / "fonts" / "DejaVuSans.ttf", VELLICOR_UI_FONT}, missing);
}

class WindowRun {
 public:
  explicit WindowRun(const WindowOptions& o) : options_(o) {}

  int run() {
    if (!glfwInit()) {
      std::cerr << "vellicor window: no display to open a window on\n";
      return 1;
    }
    const int status = runWithGlfw();
    glfwTerminate();
    return status;
  }

 private:
  int runWithGlfw() {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    // The player's settings (not for the benchmark, which times a plain window); the command
    // line's --fullscreen and --vsync hold for this run only.
    if (!options_.bench) settings_ = loadSettings(settingsPath(), settingsMessages_);
    applied_ = settings_;
    applied_.fullscreen = options_.fullscreen || (!options_.bench && settings_.fullscreen);
    if (!options_.vsync.empty()) applied_.vsync = options_.vsync == "on";
    GLFWmonitor* monitor = applied_.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    int w = options_.width, h = options_.height;
    if (monitor != nullptr) {
      const GLFWvidmode* mode = glfwGetVideoMode(monitor);
      w = mode->width;
      h = mode->height;
    }
    window_ = glfwCreateWindow(w, h, "White Vellicor", monitor, nullptr);
    if (window_ == nullptr) {
      std::cerr << "vellicor window: cannot create an OpenGL 3.3 window\n";
      return 1;
    }
    glfwMakeContextCurrent(window_);
    // Fixed-frame runs and the benchmark go as fast as they can; play follows the screen.
    const bool fixed = options_.frames > 0 || options_.bench;
    glfwSwapInterval(fixed || !applied_.vsync ? 0 : 1);

    int status = 1;
    {
      render::Renderer renderer(assetsDir() / "models");
      std::string error;
      if (!renderer.init(error)) {
        std::cerr << "vellicor window: the renderer cannot start: " << shortened(error) << "\n";
      } else {
        renderer.forceQuality(options_.quality);
        status = options_.bench ? bench(renderer) : play(renderer);
      }
    }
    glfwDestroyWindow(window_);
    return status;
  }

  // The diagnostic log: every line to `--log`, else to the default log file, where a player's
  // terminal is spared the game's own lines; warnings and errors also reach the terminal.
  LogSink logSink() const {
    LogSink sink;
    sink.to = LogSink::To::File;
    sink.level = logLevelNamed(options_.logLevel);
    sink.file = options_.logFile;
    sink.echoWarnings = true;
    if (sink.file.empty()) {
      const std::filesystem::path file = defaultWindowLogPath();
      std::error_code ec;
      std::filesystem::create_directories(file.parent_path(), ec);
      sink.file = file.string();
      sink.toTerminalIfFileFails = [file](const std::string& why) {
        std::cerr << "vellicor window: cannot write the log file " << file.string() << ": " << why
                  << "; the log goes to the terminal\n";
      };
    }
    return sink;
  }

  // The engine with the player's profile, the game's components and the log, as headless play
  // sets it up.
  std::unique_ptr<Engine> makeEngine(int level, std::string& error) {
    const std::filesystem::path profilePath = this->profilePath();
    auto file = SqliteProfileStore::open(profilePath, error);
    if (!file) return nullptr;
    // Straight into a level: the first-run tutorial waits for a run from the menu.
    const bool pastTutorial =
        level > 0 && file->getInt(keys::Tutorial.name, keys::Tutorial.fallback) == 0;
    auto store = std::make_unique<PlayStore>(std::move(file), level, pastTutorial);
    store->begin();
    EngineRecipe recipe;
    recipe.scenesDir = options_.scenesDir;
    if (options_.frames > 0 || options_.bench) recipe.wallClock = 638000000000000000ULL;
    recipe.profile = std::move(store);
    recipe.analyticsBeside = profilePath;
    recipe.log = logSink();
    recipe.headlessSettings = false;  // the player's settings come from the settings file
    auto engine = composeEngine(std::move(recipe), error);
    if (!engine) return nullptr;
    engine->setLinks(std::make_unique<RecordingLinks>(true));
    // The game's quality setting holds from the first frame, also straight into a level (the
    // menu applies it again, and every change, through its quality controls).
    engine->application().setQualityLevel(
        engine->profileStore().getInt(keys::Quality.name, keys::Quality.fallback), true);
    return engine;
  }

  int play(render::Renderer& renderer) {
    std::string error;
    auto engine = makeEngine(options_.level, error);
    if (!engine) {
      std::cerr << "vellicor window: " << shortened(error) << "\n";
      return 1;
    }
    const std::string first = !options_.scene.empty() ? options_.scene
                              : options_.level > 0    ? scenes::Gameplay
                                                      : scenes::Loading;
    if (!engine->loadSceneNow(first, error)) {
      std::cerr << "vellicor window: " << shortened("cannot load \"" + first + "\": " + error)
                << "\n";
      return 1;
    }
    std::vector<std::string> messages = std::move(settingsMessages_);
    WindowSettings settings(settingsPath(), devices::bindingsPath(),
                            devices::loadBindings(devices::bindingsPath(), messages));
    // The bot steers by turning in place, whatever the player chose; the handicapped bot steers
    // as the player does.
    PlayerSettings values = settings_;
    if (options_.autoplay && !options_.human) values.turnSteering = true;
    settings.start(*engine, values);
    auto owned = std::make_unique<devices::DeviceInput>(
        window_, lookBindings(settings.bindings(), settings_));
    devices::DeviceInput& devices = *owned;
    // A file written with its defaults is news; anything else in them is a fault the player
    // should see on the terminal too.
    for (const std::string& m : messages)
      log(m,
          m.find(": wrote the default ") != std::string::npos ? LogLevel::Info : LogLevel::Warning);
    // The window's callbacks only queue events; the UI input system hands them to the UI and
    // the game's controls in the input phase of the next step, before the bot's hands.
    WindowEvents events(window_);
    WindowFrame frame;
    UiInteraction ui(*engine);
    render::UiPass uiPass;
    const std::filesystem::path font = uiFont(uiProblem_);
    if (!font.empty() && uiPass.init(font.string(), error)) {
      frame.ui = &ui;
      std::vector<std::string> problems;
      uiPass.loadSprites(assetsDir() / "ui", problems);
      for (const std::string& m : problems) log(m, LogLevel::Warning);
    } else {
      if (!font.empty()) uiProblem_ = error;
      log("the UI cannot be drawn: " + uiProblem_, LogLevel::Warning);
    }
    auto mixer = std::make_unique<audio::AudioSystem>(assetsDir() / "sounds");
    mixer->setVolumes(mixerVolumes(settings_));
    audio::AudioSystem& sound = *mixer;
    UiInputSystem::Options input;
    input.botPlays = options_.autoplay;
    input.fixedFrames = options_.frames > 0;
    engine->addSystem(std::make_unique<UiInputSystem>(
        events, frame, devices, settings, input, [&](const PlayerSettings& now) {
          sound.setVolumes(mixerVolumes(now));
          devices.setBindings(lookBindings(settings.bindings(), now));
          applyDisplay(now);
        }));
    // The engine polls the devices in each step's input phase. With --autoplay the bot's hands
    // hold the input instead, and the devices only serve the window.
    if (options_.autoplay) {
      auto& bot = autoplay::BotSystem::addTo(*engine);
      bot.bot.wishes.level = std::max(1, options_.level);
      if (options_.human) {
        bot.bot.handicap({});
        bot.bot.steering = values.turnSteering ? autoplay::Steering::TurnInPlace
                                               : autoplay::Steering::CameraRelative;
      }
      botDevices_ = std::move(owned);
    } else {
      engine->setInput(std::move(owned));
    }
    // The view keeps out of the land's trees and rocks and above its hills, as drawn.
    engine->viewObstacles().setUprights(render::uprights(renderer.scattered()));
    engine->viewObstacles().setGround(render::groundHeight);
    // Once per displayed frame: sound, the world, the view's steering, the UI over the world,
    // the notices, the status file and an asked-for screenshot.
    engine->addSystem(std::move(mixer));
    engine->addSystem(std::make_unique<render::StepPoseSystem>(renderer));
    engine->addSystem(std::make_unique<RenderSystem>(renderer, window_));
    engine->addSystem(std::make_unique<ViewSteerSystem>(devices));
    if (frame.ui != nullptr)
      engine->addSystem(std::make_unique<UiDrawSystem>(renderer, uiPass, window_, frame));
    auto notices =
        std::make_unique<NoticeSystem>(renderer, window_, frame, profilePath(), uiProblem_);
    const NoticeSystem& shown = *notices;
    engine->addSystem(std::move(notices));
    if (!options_.statusFile.empty())
      engine->addSystem(std::make_unique<StatusFileSystem>(options_.statusFile, frame, ui, shown));
    if (options_.frames == 0 && !options_.screenshot.empty())
      engine->addSystem(
          std::make_unique<ScreenshotSystem>(renderer, window_, frame, options_.screenshot));

    // Poll (the events queue), advance (the steps real time made due, exactly one with
    // --frames, then the present), swap.
    auto last = std::chrono::steady_clock::now();
    int displayed = 0;
    while (!glfwWindowShouldClose(window_)) {
      const auto now = std::chrono::steady_clock::now();
      const double real = std::chrono::duration<double>(now - last).count();
      last = now;
      glfwPollEvents();
      if (options_.frames > 0) {
        if (!options_.autoplay) confirmUnattended(*engine, displayed);
        engine->frame();
      } else {
        engine->advance(real);
      }
      if (options_.frames > 0 && ++displayed >= options_.frames)
        return lastFrame(*engine, renderer);
      glfwSwapBuffers(window_);
      if (engine->applicationService().quitRequested()) break;
      if (options_.seconds > 0 && engine->scaledTime() >= options_.seconds) break;
    }
    return finish(*engine);
  }

  // A fixed-frame run has nobody at the keys: it confirms the opening text and the briefing
  // after a second of reading, between two steps as headless play does, so the level gets
  // going.
  static void confirmUnattended(Engine& engine, int displayed) {
    if (displayed > 0 && displayed % 60 == 0 && !pressControl(engine, "skip"))
      pressControl(engine, "ObjectiveOkBtnClicked");
  }

  // The last of a --frames run: its screenshot, then the run's end.
  int lastFrame(Engine& engine, render::Renderer& renderer) {
    if (!options_.screenshot.empty()) {
      int fw = 0, fh = 0;
      glfwGetFramebufferSize(window_, &fw, &fh);
      std::vector<std::uint8_t> rgb;
      renderer.readPixels(fw, fh, rgb);
      if (!writePng(options_.screenshot, fw, fh, rgb)) {
        std::cerr << "vellicor window: " << shortened("cannot write " + options_.screenshot)
                  << "\n";
        finish(engine);
        return 1;
      }
      std::cout << "screenshot: " << options_.screenshot << " (" << fw << "x" << fh << ")\n";
    }
    return finish(engine);
  }

  // The last commit, and the run's status: a profile left unsaved or a scene that could not be
  // loaded fails the run, with the reason on stderr as well as on the screen.
  int finish(Engine& engine) {
    int status = 0;
    if (!engine.failedLoad().empty()) {
      std::cerr << "vellicor window: " << shortened(engine.failedLoad()) << "\n";
      status = 1;
    }
    if (!engine.saveProfile()) {
      std::cerr << "vellicor window: " << savingFailedMessage(profilePath()) << "\n";
      status = 1;
    }
    return status;
  }

  std::filesystem::path profilePath() const {
    return options_.profilePath.empty() ? defaultProfilePath()
                                        : std::filesystem::path(options_.profilePath);
  }

  // Fullscreen and vsync as the panel set them, where they differ from what the window has.
  void applyDisplay(const PlayerSettings& now) {
    if (now.fullscreen != applied_.fullscreen) {
      applied_.fullscreen = now.fullscreen;
      if (GLFWmonitor* monitor = glfwGetPrimaryMonitor(); monitor != nullptr && now.fullscreen) {
        glfwGetWindowPos(window_, &windowed_[0], &windowed_[1]);
        glfwGetWindowSize(window_, &windowed_[2], &windowed_[3]);
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
      } else if (!now.fullscreen) {
        glfwSetWindowMonitor(window_, nullptr, windowed_[0], windowed_[1], windowed_[2],
                             windowed_[3], GLFW_DONT_CARE);
      }
    }
    if (now.vsync != applied_.vsync) {
      applied_.vsync = now.vsync;
      if (options_.frames == 0) glfwSwapInterval(now.vsync ? 1 : 0);
    }
  }

  // Frame times of the busiest level at each quality, at the window's size: one step, its
  // drawing, the HUD and the swap, in wall-clock time and in the process's CPU time (all the
  // renderer's threads; steadier than the wall clock on a busy machine).
  int bench(render::Renderer& renderer) {
    constexpr int kBusiestLevel = 15;
    constexpr int kWarmUp = 30, kTimed = 120;
    std::string error;
    auto engine = makeEngine(kBusiestLevel, error);
    if (!engine || !engine->loadSceneNow(scenes::Gameplay, error)) {
      std::cerr << "vellicor window --bench: " << shortened(error) << "\n";
      return 1;
    }
    engine->addSystem(std::make_unique<render::StepPoseSystem>(renderer));
    engine->addSystem(std::make_unique<RenderSystem>(renderer, window_));
    WindowFrame hudFrame;  // the HUD as a player sees it, with nobody pointing at it
    render::UiPass uiPass;
    std::string missing;
    const std::filesystem::path font = uiFont(missing);
    if (font.empty()) error = missing;
    const bool hud = !font.empty() && uiPass.init(font.string(), error);
    if (hud) {
      std::vector<std::string> problems;
      uiPass.loadSprites(assetsDir() / "ui", problems);
      for (const std::string& p : problems) log(p, LogLevel::Warning);
      engine->addSystem(std::make_unique<UiDrawSystem>(renderer, uiPass, window_, hudFrame));
    } else {
      log("the bench runs without the HUD: " + error, LogLevel::Warning);
    }
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(window_, &fw, &fh);
    std::cout << fmt::format("level {} at {}x{} ({})\n", kBusiestLevel, fw, fh,
                             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::vector<std::uint8_t> shot;
    // One frame as a player gets it; its wall-clock and CPU milliseconds.
    auto frame = [&](bool keep, double& ms, double& cpu) {
      glfwPollEvents();
      const auto t0 = std::chrono::steady_clock::now();
      const std::clock_t c0 = std::clock();
      engine->frame();  // one step and its drawing, the HUD's too
      if (keep) renderer.readPixels(fw, fh, shot);
      glfwSwapBuffers(window_);
      glFinish();
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      cpu = 1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    };
    // Into play: the opening text skipped and the briefing confirmed, as a player would.
    double ms = 0, cpu = 0;
    int started = -1;
    for (int i = 0; i < 1200 && (started < 0 || i < started + kWarmUp); ++i) {
      if (started < 0 && i % 10 == 5 && !pressControl(*engine, "skip") &&
          pressControl(*engine, "ObjectiveOkBtnClicked"))
        started = i;
      frame(false, ms, cpu);
    }
    if (started < 0) log("the bench's level did not get into play", LogLevel::Warning);
    // --quality times one level only.
    const int first = options_.quality > 0 ? options_.quality : 1;
    const int last = options_.quality > 0 ? options_.quality : 3;
    for (int q = first; q <= last; ++q) {
      renderer.forceQuality(q);
      double total = 0, worst = 0, cpuTotal = 0;
      for (int i = 0; i < kWarmUp + kTimed; ++i) {
        // --screenshot keeps the last frame timed.
        frame(q == last && i + 1 == kWarmUp + kTimed && !options_.screenshot.empty(), ms, cpu);
        if (i < kWarmUp) continue;
        total += ms;
        worst = std::max(worst, ms);
        cpuTotal += cpu;
      }
      const auto& s = renderer.stats();
      std::cout << fmt::format(
          "quality {}: {:.2f} ms per frame (worst {:.2f}; CPU {:.2f} ms), {} draw calls, {} "
          "instances\n",
          q, total / kTimed, worst, cpuTotal / kTimed, s.drawCalls + (hud ? uiPass.drawCalls() : 0),
          s.instances);
    }
    if (!options_.screenshot.empty() && !writePng(options_.screenshot, fw, fh, shot)) {
      std::cerr << "vellicor window --bench: " << shortened("cannot write " + options_.screenshot)
                << "\n";
      return 1;
    }
    return 0;
  }

  const WindowOptions& options_;
  GLFWwindow* window_ = nullptr;
  PlayerSettings settings_;  // as read from settings.toml
  PlayerSettings applied_;   // what the window has (with the command line's overrides)
  std::vector<std::string> settingsMessages_;
  int windowed_[4] = {64, 64, 1280, 720};  // the window's place and size before fullscreen
  std::unique_ptr<devices::DeviceInput> botDevices_;  // with --autoplay: not the input service
  std::string uiProblem_;                             // why the UI is not drawn (a missing font)
};

}  // namespace

std::filesystem::path defaultWindowLogPath() {
  return files::userFolder("XDG_STATE_HOME", std::filesystem::path(".local") / "state") /
         "vellicor" / "window.log";
}

bool displayAvailable() {
  if (!glfwInit()) return false;
  glfwTerminate();
  return true;
}

int runWindow(const WindowOptions& options) {
  if (options.probe) return displayAvailable() ? 0 : 1;
  std::cout << std::unitbuf;
  // A quiet error callback: GLFW's own messages name what is missing (a display, GL 3.3).
  glfwSetErrorCallback([](int, const char* what) { std::cerr << "window: " << what << "\n"; });
  return WindowRun(options).run();
}

}  // namespace vel::app

// `vellicor window`: opens the window, runs the game from "Loading" (or straight into a level)
// and draws it. The game's fixed step is driven from real time by an accumulator (several
// steps or none per displayed frame); `--frames N` runs exactly one step per displayed frame,
// so screenshots are repeatable.
#include "app/window/window_command.h"

#include <epoxy/gl.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/autoplay/bot_system.h"
#include "app/autoplay/eyes.h"
#include "app/cli/option_checks.h"
#include "app/commands.h"
#include "app/data_dir.h"
#include "app/play/play_store.h"
#include "app/window/controls.h"
#include "app/window/notices.h"
#include "app/window/screenshot.h"
#include "app/window/settings_file.h"
#include "app/window/settings_window.h"
#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/files/data_files.h"
#include "engine/input/device_input.h"
#include "engine/input/key_names.h"
#include "engine/profile/profile_stores.h"
#include "engine/registry.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_pass.h"
#include "engine/render/world.h"
#include "engine/ui/edge_arrows.h"
#include "engine/ui/ui_interaction.h"
#include "engine/ui/ui_layout.h"
#include "game/profile/profile_keys.h"
#include "game/register_game_components.h"
#include "game/scene_names.h"
#include "platform/components/button.h"
#include "platform/components/camera.h"
#include "platform/components/controller_event.h"
#include "platform/components/input_field.h"
#include "platform/components/joystick.h"
#include "platform/components/text.h"
#include "platform/object.h"
#include "platform/scene.h"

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

// The window's callbacks reach the run through the window's user pointer.
struct WindowState {
  devices::DeviceInput* devices = nullptr;
  Engine* engine = nullptr;
  WindowSettings* settings = nullptr;
  std::vector<std::string> messages;  // from a key rebound in a callback, logged by the loop
  UiInteraction* ui = nullptr;
  bool uiOwnsKeys = true;    // no level is being played under the UI (a menu, a dialog)
  float pixelsPerPoint = 1;  // framebuffer pixels per window coordinate (high DPI)
  bool focusLost = false;
  bool overlay = false;
  int overlayKey = GLFW_KEY_F3;
  bool screenshotAsked = false;  // F12
};

// Keys the UI takes first: the arrows and Enter while it owns the keys, Esc when the shown
// screen has a back control, Backspace while a field is edited. The rest go to the game. The
// gamepad's D-pad, south and east buttons take the same path (PadUi).
bool uiKey(WindowState& s, int key) {
  UiInteraction& ui = *s.ui;
  if (ui.editing() != nullptr && key == GLFW_KEY_BACKSPACE) {
    ui.erase();
    return true;
  }
  UiCommand c{};
  switch (key) {
    case GLFW_KEY_UP:
      c = UiCommand::Up;
      break;
    case GLFW_KEY_DOWN:
      c = UiCommand::Down;
      break;
    case GLFW_KEY_LEFT:
      c = UiCommand::Left;
      break;
    case GLFW_KEY_RIGHT:
      c = UiCommand::Right;
      break;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
      c = UiCommand::Press;
      break;
    case GLFW_KEY_ESCAPE:
      c = UiCommand::Back;
      break;
    default:
      return ui.editing() != nullptr;  // typing is not playing
  }
  return ui.command(c, !s.uiOwnsKeys);
}

void onKey(GLFWwindow* w, int key, int, int action, int) {
  auto* s = static_cast<WindowState*>(glfwGetWindowUserPointer(w));
  if (s == nullptr || (action != GLFW_PRESS && action != GLFW_REPEAT)) return;
  // A key rebinding of the settings panel takes the next key, whatever it would do.
  if (s->settings != nullptr && s->engine != nullptr && WindowSettings::awaitingKey(*s->engine)) {
    if (action == GLFW_PRESS) s->settings->takeKey(*s->engine, devices::keyName(key), s->messages);
    return;
  }
  if (s->ui != nullptr && uiKey(*s, key)) {
    if (s->devices) s->devices->swallow(key);  // the game does not see it down too
    return;
  }
  if (action != GLFW_PRESS) return;
  if (s->devices) s->devices->noteDown(key);
  if (key == s->overlayKey) s->overlay = !s->overlay;
  if (key == GLFW_KEY_F12) s->screenshotAsked = true;
}

void onChar(GLFWwindow* w, unsigned int codepoint) {
  auto* s = static_cast<WindowState*>(glfwGetWindowUserPointer(w));
  if (s != nullptr && s->ui != nullptr) s->ui->typeCodepoint(static_cast<char32_t>(codepoint));
}

void cursorAt(GLFWwindow* w, const WindowState& s, float& x, float& y) {
  double cx = 0, cy = 0;
  glfwGetCursorPos(w, &cx, &cy);
  x = static_cast<float>(cx) * s.pixelsPerPoint;
  y = static_cast<float>(cy) * s.pixelsPerPoint;
}

void onCursor(GLFWwindow* w, double, double) {
  auto* s = static_cast<WindowState*>(glfwGetWindowUserPointer(w));
  if (s == nullptr || s->ui == nullptr) return;
  float x = 0, y = 0;
  cursorAt(w, *s, x, y);
  s->ui->pointerMove(x, y);
}

// The left button goes to the UI first: a press on a control (or on a dialog's dimming) is a
// click, not an attack.
void onMouse(GLFWwindow* w, int button, int action, int) {
  auto* s = static_cast<WindowState*>(glfwGetWindowUserPointer(w));
  if (s == nullptr) return;
  if (s->ui != nullptr && button == GLFW_MOUSE_BUTTON_LEFT) {
    float x = 0, y = 0;
    cursorAt(w, *s, x, y);
    const UiHit hit = s->ui->hit(x, y);
    const bool onUi = hit.button != nullptr || hit.field != nullptr || hit.stick != nullptr ||
                      hit.hold != nullptr || hit.blocked;
    if (action == GLFW_PRESS) s->ui->pointerDown(x, y);
    if (action == GLFW_RELEASE) s->ui->pointerUp(x, y);
    if (onUi) {
      // Held on a control or the joystick, the button is not the game's attack.
      if (action == GLFW_PRESS && s->devices) s->devices->swallow(-2 - button);
      return;
    }
  }
  if (s->devices && action == GLFW_PRESS) s->devices->noteDown(-2 - button);
}

// Whether a level is being played under the UI: a shown joystick that no dialog covers.
bool levelUnderUi(const UiLayout& layout, const UiInteraction& ui) {
  for (const UiNode& n : layout.nodes())
    if (n.shown && n.object->get<Joystick>() != nullptr)
      return !ui.hit(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2).blocked;
  return false;
}

void onFocus(GLFWwindow* w, int focused) {
  auto* s = static_cast<WindowState*>(glfwGetWindowUserPointer(w));
  if (s != nullptr && focused == GLFW_FALSE) s->focusLost = true;
}

// Draws the scene in the frame's present phase, with the scaled time since the last present
// advancing the animations (and the step poses recorded by a StepPoseSystem for motion
// between steps).
class RenderSystem : public EngineSystem {
 public:
  RenderSystem(render::Renderer& renderer, GLFWwindow* window)
      : renderer_(renderer), window_(window) {}
  std::string_view name() const override { return "render"; }
  SystemPhase phase() const override { return SystemPhase::Present; }
  void run(Engine& engine) override {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    // The time drawn: as far into the last step as the interpolation says.
    const double now = engine.scaledTime() -
                       (1 - engine.interpolation()) * static_cast<double>(engine.deltaTime());
    renderer_.draw(engine, w, h, static_cast<float>(std::max(0.0, now - last_)));
    last_ = now;
  }

 private:
  render::Renderer& renderer_;
  GLFWwindow* window_;
  double last_ = 0;
};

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
  bool openLog(LogRecord& log, std::string& error) {
    const LogLevel level = logLevelNamed(options_.logLevel);
    std::string path = options_.logFile;
    if (path.empty()) {
      const std::filesystem::path file = defaultWindowLogPath();
      std::error_code ec;
      std::filesystem::create_directories(file.parent_path(), ec);
      if (std::string why; !log.openSinkFile(file.string(), level, &why)) {
        std::cerr << "vellicor window: cannot write the log file " << file.string() << ": " << why
                  << "; the log goes to the terminal\n";
        log.setSink(stderr, level);
        return true;
      }
    } else if (std::string why; !log.openSinkFile(path, level, &why)) {
      error = "cannot write the log file " + path + ": " + why;
      return false;
    }
    log.setEcho(stderr, std::max(level, LogLevel::Warning));
    return true;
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
    EngineConfig cfg;
    cfg.scenesDir = options_.scenesDir.empty() ? defaultScenesDir() : options_.scenesDir;
    if (options_.frames > 0 || options_.bench) cfg.wallClockStart = 638000000000000000ULL;
    auto engine = std::make_unique<Engine>(cfg);
    registerEngineComponents(engine->registry());
    registerGameComponents(engine->registry());
    if (!openLog(engine->logRecord(), error)) return nullptr;
    const auto dir =
        profilePath.has_parent_path() ? profilePath.parent_path() : std::filesystem::path(".");
    engine->setAnalytics(std::make_unique<RecordingAnalytics>(dir / "analytics.jsonl"));
    engine->setLinks(std::make_unique<RecordingLinks>(true));
    engine->setProfile(std::move(store));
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
    // The engine polls the devices in each step's input phase; sound and drawing present. With
    // --autoplay the bot's hands hold the input instead, and the devices only serve the window.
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
    auto mixer = std::make_unique<audio::AudioSystem>(assetsDir() / "sounds");
    mixer->setVolumes(mixerVolumes(settings_));
    audio::AudioSystem& sound = *mixer;
    engine->addSystem(std::move(mixer));
    engine->addSystem(std::make_unique<render::StepPoseSystem>(renderer));
    engine->addSystem(std::make_unique<RenderSystem>(renderer, window_));
    GameControls controls;
    PadUi padUi;
    WindowState state;
    state.devices = &devices;
    state.engine = engine.get();
    state.settings = &settings;
    glfwSetWindowUserPointer(window_, &state);
    glfwSetKeyCallback(window_, onKey);
    glfwSetMouseButtonCallback(window_, onMouse);
    glfwSetWindowFocusCallback(window_, onFocus);
    glfwSetCharCallback(window_, onChar);
    glfwSetCursorPosCallback(window_, onCursor);
    UiLayout uiLayout;
    UiInteraction ui(*engine);
    render::UiPass uiPass;
    const std::filesystem::path font = uiFont(uiProblem_);
    if (!font.empty() && uiPass.init(font.string(), error)) {
      state.ui = &ui;
      std::vector<std::string> problems;
      uiPass.loadSprites(assetsDir() / "ui", problems);
      for (const std::string& m : problems) log(m, LogLevel::Warning);
    } else {
      if (!font.empty()) uiProblem_ = error;
      log("the UI cannot be drawn: " + uiProblem_, LogLevel::Warning);
    }

    auto last = std::chrono::steady_clock::now();
    double frameMs = 0;
    int displayed = 0;
    while (!glfwWindowShouldClose(window_)) {
      const auto now = std::chrono::steady_clock::now();
      const double real = std::chrono::duration<double>(now - last).count();
      last = now;
      frameMs = frameMs * 0.9 + real * 1000 * 0.1;

      glfwPollEvents();
      for (const std::string& m : state.messages) log(m, LogLevel::Info);
      state.messages.clear();
      if (settings.takeChange(*engine, state.messages)) {
        const PlayerSettings& now = engine->playerSettings().values;
        sound.setVolumes(mixerVolumes(now));
        devices.setBindings(lookBindings(settings.bindings(), now));
        applyDisplay(now);
      }
      if (state.ui != nullptr) {
        padUi.apply(devices, ui, !state.uiOwnsKeys);
        devices.setTouchStick(ui.stick().x, ui.stick().y, ui.stickHeld() != nullptr);
        devices.setTouchHold(ui.holding() != nullptr ? ui.holding()->eventName : std::string());
      }
      if (options_.autoplay) devices.poll();
      controls.apply(devices, *engine);
      if (state.focusLost) {
        state.focusLost = false;
        if (options_.frames == 0) controls.focusLost(*engine);
      }
      // A fixed-frame run has nobody at the keys: it confirms the opening text and the
      // briefing after a second of reading, as headless play does, so the level gets going.
      if (options_.frames > 0 && !options_.autoplay && displayed > 0 && displayed % 60 == 0)
        if (!pressControl(*engine, "skip")) pressControl(*engine, "ObjectiveOkBtnClicked");

      // The steps real time made due (exactly one with --frames), then the present phase:
      // sound and drawing.
      const int steps = options_.frames > 0 ? (engine->frame(), 1) : engine->advance(real);
      controls.steerCamera(devices, *engine);
      engine->linksService().poll();  // reaps the link openers that have ended
      ++displayed;

      int fw = 0, fh = 0;
      glfwGetFramebufferSize(window_, &fw, &fh);
      if (state.ui != nullptr && engine->scene() != nullptr) {
        int ww = 0, wh = 0;
        glfwGetWindowSize(window_, &ww, &wh);
        state.pixelsPerPoint = ww > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1;
        const PlayerSettings& player = engine->playerSettings().values;
        uiLayout.update(*engine->scene(), static_cast<float>(fw), static_cast<float>(fh),
                        player.uiScale, renderer.viewProj().data());
        ui.refresh(uiLayout);
        state.uiOwnsKeys = !levelUnderUi(uiLayout, ui);
        render::UiLook look;
        look.time = static_cast<float>(engine->unscaledTime());
        look.highContrast = player.highContrast;
        uiPass.draw(*engine, uiLayout, &ui, fw, fh, look);
      }
      updateNotices(*engine, fw);
      if (state.overlay) {
        const auto& s = renderer.stats();
        std::vector<std::string> lines = noticeLines_;
        lines.insert(
            lines.end(),
            {fmt::format("{:.2f} ms  ({:.0f} fps)", frameMs, frameMs > 0 ? 1000 / frameMs : 0),
             fmt::format("quality {}  draws {}  instances {}  skinned {}", renderer.quality(),
                         s.drawCalls, s.instances, s.skinned),
             fmt::format("{}x{}  steps {}", fw, fh, steps)});
        renderer.drawText(lines, fw, fh);
      } else if (!noticeLines_.empty()) {
        renderer.drawText(noticeLines_, fw, fh);
      }
      writeStatus(*engine, uiLayout, ui);
      if (state.screenshotAsked && options_.frames == 0 && !options_.screenshot.empty()) {
        state.screenshotAsked = false;
        std::vector<std::uint8_t> rgb;
        renderer.readPixels(fw, fh, rgb);
        const std::string tmp = options_.screenshot + ".tmp.png";
        if (writePng(tmp, fw, fh, rgb)) {
          std::error_code ec;
          std::filesystem::rename(tmp, options_.screenshot, ec);
        }
      }

      if (options_.frames > 0 && displayed >= options_.frames) {
        if (!options_.screenshot.empty()) {
          std::vector<std::uint8_t> rgb;
          renderer.readPixels(fw, fh, rgb);
          if (!writePng(options_.screenshot, fw, fh, rgb)) {
            std::cerr << "vellicor window: " << shortened("cannot write " + options_.screenshot)
                      << "\n";
            finish(*engine);
            return 1;
          }
          std::cout << "screenshot: " << options_.screenshot << " (" << fw << "x" << fh << ")\n";
        }
        break;
      }
      glfwSwapBuffers(window_);
      if (engine->applicationService().quitRequested()) break;
      if (options_.seconds > 0 && engine->scaledTime() >= options_.seconds) break;
    }
    return finish(*engine);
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

  // What the player must know whatever the screen shows, rebuilt only when it changes: the
  // profile not being saved, a scene that failed to load, a UI that cannot be drawn.
  void updateNotices(Engine& engine, int width) {
    const bool unsaved = !engine.profileSaved();
    if (unsaved == unsaved_ && engine.failedLoad() == failedLoad_ && width == noticeWidth_) return;
    unsaved_ = unsaved;
    failedLoad_ = engine.failedLoad();
    noticeWidth_ = width;
    notices_.clear();
    if (unsaved)
      notices_.push_back("Saving failed: your progress is not being stored in " +
                         profilePath().string() +
                         ". Make room on its disk (or close the program using it); the game "
                         "keeps trying.");
    if (!failedLoad_.empty()) notices_.push_back("The game cannot go on: the " + failedLoad_);
    if (!uiProblem_.empty())
      notices_.push_back("The menus and the HUD cannot be drawn: " + uiProblem_);
    noticeLines_.clear();
    // The built-in text is at most 12 pixels a character at its scale.
    const auto columns = static_cast<std::size_t>(std::max(20, (width - 24) / 12));
    for (const std::string& n : notices_)
      for (std::string& line : wrapNotice(n, columns)) noticeLines_.push_back(std::move(line));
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

  // The status file, rewritten every frame for tests that drive the window: the frame, the
  // time and the player's position (or "none"), the scene, the steered animal's heading
  // (degrees from +z towards +x) and place ("heading DEG X Z"), the minimap's marks
  // ("marker KIND X Z") and the things in sight ("thing KIND X Z marked"), in world units,
  // then one line per control a player can press ("button X Y W H PATH"), per shown text
  // ("text X Y W H PATH"), per input field ("field X Y W H PATH", a tab, its text) and for
  // the joystick ("stick X Y W H PATH") and per control held down for an action, such as the
  // Sprint control ("hold X Y W H PATH"), in pixels.
  void writeStatus(Engine& engine, const UiLayout& layout, const UiInteraction& ui) {
    if (options_.statusFile.empty() || engine.scene() == nullptr) return;
    GameObject* player = engine.scene()->findPath("/Player");
    const std::string tmp = options_.statusFile + ".tmp";
    {
      std::ofstream out(tmp);
      out << fmt::format("frame {} time {:.3f} player ", engine.frameCount(), engine.scaledTime());
      if (player != nullptr) {
        const Vec3 p = player->position();
        out << fmt::format("{:.3f} {:.3f} {:.3f}\n", p.x, p.y, p.z);
      } else {
        out << "none none none\n";
      }
      out << "scene " << engine.scene()->name << "\n";
      for (const std::string& n : notices_) out << "notice " << n << "\n";
      // Where the player's animal faces (degrees about y), and what a player reads off the
      // minimap and sees around the animal (the bot's eyes), for a test that steers by keys.
      if (player != nullptr) {
        autoplay::View view;
        autoplay::look(engine, view);
        if (view.steering)
          out << fmt::format("heading {:.1f} {:.3f} {:.3f}\n",
                             std::atan2(view.facing.x, view.facing.z) * 57.2957795f, view.me.x,
                             view.me.z);
        static constexpr const char* kMarks[] = {"prey",   "ally", "goal", "checkpoint",
                                                 "ground", "item", "other"};
        static constexpr const char* kThings[] = {"animal", "coin",       "prey", "plant",
                                                  "power",  "checkpoint", "goal", "finish"};
        for (const autoplay::SeenMarker& m : view.markers)
          out << fmt::format("marker {} {:.2f} {:.2f}\n", kMarks[static_cast<int>(m.kind)],
                             m.position.x, m.position.z);
        for (const autoplay::SeenThing& t : view.things)
          out << fmt::format("thing {} {:.2f} {:.2f} {}\n", kThings[static_cast<int>(t.kind)],
                             t.position.x, t.position.z, t.marked ? "marked" : "unmarked");
        // The edge arrows as the HUD draws them (while the level is played).
        if (view.steering) {
          collectEdgeArrows(*engine.scene(), layout.viewProj(), layout.canvas().w,
                            layout.canvas().h, render::kEdgeArrowInset * layout.scale(),
                            render::kEdgeArrowSize * layout.scale(), player, arrows_);
          for (const EdgeArrow& a : arrows_)
            out << fmt::format("arrow {:.0f} {:.0f} {:.1f}\n", a.x, a.y, a.angle * 57.2957795f);
        }
      }
      std::vector<Button*> buttons;
      ui.reachable(buttons);
      for (const UiNode& n : layout.nodes()) {
        if (!n.shown) continue;
        const char* kind = nullptr;
        if (auto* b = n.object->get<Button>();
            b != nullptr && std::find(buttons.begin(), buttons.end(), b) != buttons.end())
          kind = "button";
        else if (auto* t = n.object->get<Text>();
                 t != nullptr && t->isActiveAndEnabled() && !t->text.empty())
          kind = "text";
        const auto* field = n.object->get<InputField>();
        if (field != nullptr && field->isActiveAndEnabled()) kind = "field";
        if (const auto* j = n.object->get<Joystick>(); j != nullptr && j->isActiveAndEnabled())
          kind = "stick";
        if (const auto* e = n.object->get<ControllerEvent>();
            e != nullptr && e->isActiveAndEnabled() && n.object->get<Button>() == nullptr)
          kind = "hold";
        if (kind != nullptr)
          out << fmt::format("{} {:.0f} {:.0f} {:.0f} {:.0f} {}", kind, n.rect.x, n.rect.y,
                             n.rect.w, n.rect.h, n.object->path())
              << (field != nullptr ? "\t" + field->text : std::string()) << "\n";
      }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, options_.statusFile, ec);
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
    UiLayout uiLayout;
    render::UiPass uiPass;
    std::string missing;
    const std::filesystem::path font = uiFont(missing);
    if (font.empty()) error = missing;
    const bool hud = !font.empty() && uiPass.init(font.string(), error);
    if (hud) {
      std::vector<std::string> problems;
      uiPass.loadSprites(assetsDir() / "ui", problems);
      for (const std::string& p : problems) log(p, LogLevel::Warning);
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
      engine->frame();  // one step and its drawing
      if (hud && engine->scene() != nullptr) {
        uiLayout.update(*engine->scene(), static_cast<float>(fw), static_cast<float>(fh));
        uiPass.draw(*engine, uiLayout, nullptr, fw, fh, render::UiLook{});
      }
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
  std::vector<EdgeArrow> arrows_;          // the status file's, kept between frames
  int windowed_[4] = {64, 64, 1280, 720};  // the window's place and size before fullscreen
  std::unique_ptr<devices::DeviceInput> botDevices_;  // with --autoplay: not the input service
  std::string uiProblem_;                             // why the UI is not drawn (a missing font)
  bool unsaved_ = false;                              // the notices as last built
  std::string failedLoad_;
  int noticeWidth_ = 0;
  std::vector<std::string> notices_;      // one a reason, for the status file
  std::vector<std::string> noticeLines_;  // wrapped to the window's width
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

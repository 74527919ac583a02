// `vellicor window`: the game in a desktop window (OpenGL, OpenAL, keyboard, mouse, gamepads).
#pragma once

#include <filesystem>
#include <string>

#include "app/commands.h"

namespace vel::app {

struct WindowOptions {
  std::string profilePath;  // empty: the default profile location
  std::string scenesDir;    // empty: the installed scenes/
  int width = 1280, height = 720;
  bool fullscreen = false;  // for this run; else the player's setting
  std::string vsync;        // on or off for this run; empty: the player's setting (on)
  int level = 0;            // 0: start at "Loading"; 1..15: straight into that level
  std::string scene;        // a scene to start in instead (by name, from the scenes folder)
  int frames = 0;           // > 0: render exactly this many fixed steps, then quit
  std::string screenshot;   // with --frames: write the last frame here (PNG); else F12 does
  double seconds = 0;       // > 0: quit after this many game seconds
  int quality = 0;          // 0: the game's quality setting; 1..3 forces one
  std::string statusFile;   // where the player's position is written every frame (tests)
  bool bench = false;       // time frames of the busiest level at each quality
  bool autoplay = false;    // the bot plays, through the same input service headless bots use
  bool human = false;       // with autoplay: the handicapped bot, steering as the player set it
  bool probe = false;       // only tell (exit status) whether a display can be opened
  std::string logFile;
  std::string logLevel = "info";
};

// Whether a display can be opened (no window is created).
bool displayAvailable();

// The window's log file when no --log names one: $XDG_STATE_HOME/vellicor/window.log, else
// ~/.local/state/vellicor/window.log.
std::filesystem::path defaultWindowLogPath();

// Runs the window; returns the process exit status.
int runWindow(const WindowOptions& options);
Run defineWindow(CLI::App& cmd);

}  // namespace vel::app

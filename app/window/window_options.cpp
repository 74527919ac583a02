// The `window` subcommand's command line.
#include <CLI/CLI.hpp>
#include <memory>

#include "app/cli/option_checks.h"
#include "app/commands.h"
#include "app/window/window_command.h"

namespace vel::app {

Run defineWindow(CLI::App& cmd) {
  // CLI11 keeps references to these fields and writes them while parsing, after this function has
  // returned, so the options live on the heap. The checks run only on values given on the command
  // line, so the defaults needn't pass them.
  auto o = std::make_shared<WindowOptions>();
  cmd.add_option("--profile", o->profilePath, "Profile file (default: the player's profile)");
  cmd.add_option("--scenes", o->scenesDir, "Scenes folder (default: the installed scenes)");
  cmd.add_option("--width", o->width, "Window width in pixels")
      ->check(wholeNumberFrom(160, 8192, "a width in pixels"));
  cmd.add_option("--height", o->height, "Window height in pixels")
      ->check(wholeNumberFrom(120, 8192, "a height in pixels"));
  cmd.add_flag("--fullscreen", o->fullscreen,
               "Fill the primary monitor (this run; the settings panel keeps a choice)");
  // The empty string stays distinct from "off": without the option the player's setting decides,
  // while "off" overrides it for this run.
  cmd.add_option("--vsync", o->vsync,
                 "Wait for the screen's refresh: on or off (default: the player's setting)")
      ->check(CLI::IsMember({"on", "off"}));
  // Level 0, which starts at "Loading", is outside the accepted range, so it is reached only by
  // leaving the option out.
  cmd.add_option("--level", o->level, "Start straight in level N")
      ->check(wholeNumberFrom(1, 15, "a level"));
  cmd.add_option("--scene", o->scene, "Start in this scene instead (by name)");
  cmd.add_option("--frames", o->frames, "Run exactly N fixed steps, one per frame, then quit")
      ->check(wholeNumberFrom(1, 10000000, "a number of frames"));
  cmd.add_option("--screenshot", o->screenshot,
                 "With --frames or --bench: write the last frame here (PNG); else F12 writes it");
  cmd.add_option("--seconds", o->seconds, "Quit after S game seconds")
      ->check(secondsUpTo(kMaxPlaySeconds, "game seconds"));
  // As with the level, 0 can't be typed: it remains the sign that no quality was forced.
  cmd.add_option("--quality", o->quality, "Force quality 1..3 (default: the game's setting)")
      ->check(wholeNumberFrom(1, 3, "a quality level"));
  cmd.add_option("--status-file", o->statusFile, "Write the player's position here every frame");
  cmd.add_flag("--bench", o->bench, "Time frames of the busiest level at each quality");
  auto* autoplay = cmd.add_flag("--autoplay", o->autoplay,
                                "The bot plays (from --level, or level 1) while you watch");
  // The returned option is kept so that --human can require it: --human alone is a parse error,
  // and the bot's handicap is not silently ignored.
  cmd.add_flag("--human", o->human,
               "With --autoplay: the bot plays as a person would (by eye, 0.25 s late, aiming "
               "within 10 degrees), steering as your settings say")
      ->needs(autoplay);
  cmd.add_flag("--probe", o->probe, "Exit 0 when a display can be opened, 1 when not");
  cmd.add_option("--log", o->logFile,
                 "Append the diagnostic log to this file (default: "
                 "$XDG_STATE_HOME/vellicor/window.log, else ~/.local/state/vellicor/window.log; "
                 "warnings and errors also go to the terminal)");
  addLogLevelOption(cmd, o->logLevel);
  // The lambda's copy of the pointer is what keeps the options alive once this function returns.
  // The caller must hold on to the returned Run through parsing as well as the call, or the parser
  // would write to freed fields.
  return [o] { return runWindow(*o); };
}

}  // namespace vel::app

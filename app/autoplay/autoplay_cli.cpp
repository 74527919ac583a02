/*
 * Binds the command line's options to a shared settings object and hands back a callable that
 * performs the run. The level range is kept as text while options are parsed; the callable turns
 * it into two numbers and starts the run only if that succeeds.
 */
#include "app/autoplay/autoplay_cli.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>
#include <memory>

#include "app/autoplay/autoplay.h"
#include "app/cli/option_checks.h"
#include "app/commands.h"

namespace vel::autoplay {

namespace {

// from_chars takes no leading space or plus sign, and the end check refuses trailing characters,
// so "3x" fails. An out-of-range number such as 16 is still stored in n before false is returned.
bool parseLevel(std::string_view s, int& n) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc() && end == s.data() + s.size() && n >= 1 && n <= 15;
}

}  // namespace

bool parseLevels(const std::string& text, int& first, int& last) {
  const std::string_view s = text;
  const auto dash = s.find('-');
  // A single level is a range of one: "7" gives first = last = 7.
  if (dash == std::string_view::npos) {
    if (!parseLevel(s, first)) return false;
    last = first;
    return true;
  }
  // "5-3" parses on both sides but fails the order test, with first and last already overwritten.
  return parseLevel(s.substr(0, dash), first) && parseLevel(s.substr(dash + 1), last) &&
         first <= last;
}

}  // namespace vel::autoplay

namespace vel::app {

Run defineAutoplay(CLI::App& c) {
  // CLI11 keeps references to these values and fills them after this function returns, so they
  // live on the heap and the returned lambda shares their ownership.
  auto options = std::make_shared<autoplay::AutoplayOptions>();
  auto levels = std::make_shared<std::string>("1-15");
  c.add_option("--profile", options->profilePath, "Profile file (default: a fresh one in memory)");
  c.add_option("--seed", options->seed, "Random seed of the game (and of the monkey)");
  c.add_option("--levels", *levels, "The levels to play, A-B (default 1-15)");
  c.add_option("--scenes", options->scenesDir, "Scenes folder (default: the installed scenes)");
  c.add_option("--log", options->logFile,
               "Append the diagnostic log to this file (default: warnings and errors to stderr)");
  c.add_flag("--trace", options->trace, "The bot tells each screen it sees, its aims and presses");
  c.add_flag("--human", options->human,
             "The bot plays as a person would: by eye, through the controls, 0.25 s late, aiming "
             "within 10 degrees");
  c.add_flag("--monkey", options->monkey,
             "Press, type and steer at random, checking the game's rules after every frame");
  c.add_option("--seconds", options->seconds, "The monkey's game seconds (default 60)")
      ->check(secondsUpTo(kMaxPlaySeconds, "game seconds"));
  return [options, levels] {
    if (!autoplay::parseLevels(*levels, options->first, options->last)) {
      std::cerr << "vellicor autoplay: --levels: " << excerpt(*levels)
                << " is not a range A-B of levels with 1 <= A <= B <= 15\n";
      return kExitUsage;
    }
    return autoplay::runAutoplay(*options);
  };
}

}  // namespace vel::app

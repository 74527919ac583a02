// `vellicor autoplay`: the bot that plays the game through its controls, and the monkey.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace vel::autoplay {

class Session;

struct AutoplayOptions {
  std::string profilePath;  // empty: a fresh profile in memory
  std::string scenesDir;    // empty: the installed scenes
  std::string logFile;      // empty: warnings and errors go to stderr
  std::uint32_t seed = 1;
  int first = 1, last = 15;  // the levels to play, in order
  bool monkey = false;
  bool human = false;   // the bot plays handicapped, as a person would (bot.h: Handicap)
  bool trace = false;   // the bot tells what it sees and presses
  double seconds = 60;  // the monkey's game seconds
};

struct RunResult {
  int asked = 0;
  int completed = 0;
  bool failed = false;  // the run could not start
  std::uint64_t presses = 0;
  double gameSeconds = 0;
  std::uint64_t frames = 0;
};

// Writes, as a run's set-up, what the screens that the scenes lack would have stored (the
// tutorial seen, the first level chosen and unlocked); true when the front end is there.
bool standInForMissingScreens(Session& session, int firstLevel, std::ostream& out);

// Plays levels first..last in the session's engine, writing the report lines to `out`.
RunResult playLevels(Session& session, const AutoplayOptions& options, std::ostream& out);

// The whole command; returns the process exit status.
int runAutoplay(const AutoplayOptions& options);

}  // namespace vel::autoplay

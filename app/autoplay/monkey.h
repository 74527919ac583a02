// The monkey: for a number of seconds it does random things a player's hands can do (press any
// visible control, type odd text, push the axes, bite, go back and forth between levels and
// menus, turn the wall clock back and forth) and after every frame checks that the game still
// holds together. The first broken rule is reported with the seed and step that replay it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/autoplay/autoplay.h"
#include "app/autoplay/session.h"

namespace vel::autoplay {

// The rules the game must keep whatever is pressed; `broken` is empty while they hold.
struct Invariants {
  // Checks after a frame; `profileWritten` asks for the stored file's integrity check too.
  void check(Session& session, bool profileWritten);
  std::string broken;
};

struct MonkeyResult {
  std::uint64_t steps = 0;  // frames run
  std::uint64_t presses = 0;
  std::uint64_t typed = 0;
  std::uint64_t sceneChanges = 0;
  std::uint64_t clockChanges = 0;
  int deepestLevel = 1;        // the highest "CurrentLevel" stored during the run
  std::uint64_t brokenAt = 0;  // step of the first broken invariant, 0: none
  std::string broken;
};

// Runs the monkey in a session; `seconds` of unscaled game time (a paused game still counts).
MonkeyResult monkeyAround(Session& session, std::uint32_t seed, double seconds, std::ostream& out);

// The command's monkey mode: a fresh profile file (unless --profile names one), the run, the
// counts and the replay line; returns the exit status.
int runMonkey(const SessionOptions& so, const AutoplayOptions& options, std::ostream& out);

}  // namespace vel::autoplay

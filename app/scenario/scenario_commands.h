// The scenario language's commands, one row each: the words that name the command, how many
// words may follow them, its usage text, whether it needs a loaded scene, and its handler.
// Routing, arity checks, usage texts and the errors for unknown commands all come from here;
// docs/scenarios.md describes the same commands for the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenario/scenario_tokens.h"

namespace vel::app {

class ScenarioFileRun;

// The numbers of argument words a command takes, as a set (bit n: n words).
struct ArgCounts {
  std::uint32_t bits;
  static constexpr ArgCounts exactly(unsigned n) { return {1u << n}; }
  static constexpr ArgCounts between(unsigned lo, unsigned hi) {
    return {((2u << hi) - 1) & ~((1u << lo) - 1)};
  }
  static constexpr ArgCounts either(unsigned a, unsigned b) { return {(1u << a) | (1u << b)}; }
  constexpr bool allows(std::size_t n) const { return n < 32 && ((bits >> n) & 1u) != 0; }
};

struct ScenarioCommand {
  std::string_view name;  // its leading words, unquoted: "run", "expect analytics count"
  ArgCounts args;         // how many words may follow them
  std::string_view usage;
  bool needsScene;
  // Runs the whole line (its first words are the name); the arity has been checked.
  void (ScenarioFileRun::*handler)(const std::vector<Token>& line);
};

// Every command, in the order the error for an unknown one lists them.
const std::vector<ScenarioCommand>& scenarioCommands();

// The command `line` names, its arity checked: the longest name that matches and takes that
// many words. Throws the line's error otherwise: the usage of the nearest command, or what may
// follow the words that matched ("a command (...)" when not even the first one did).
const ScenarioCommand& findCommand(const std::vector<Token>& line, const std::string& lineText);

}  // namespace vel::app

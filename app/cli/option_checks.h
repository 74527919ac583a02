// Checks of the values given on the command line, worded for the player: each failure reads
// "OPTION: WHAT IS WRONG", for example `--level: "abc" is not a whole number`.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace vel::app {

// A whole number from `min` to `max`; `what` names one ("a level" -> "20 is not a level from 1
// to 15").
CLI::Validator wholeNumberFrom(long min, long max, std::string what);
// A finite number of seconds above 0 and at most `max`; `what` names them ("game seconds").
CLI::Validator secondsUpTo(double max, std::string what);

// `text` quoted for a message: at most a short excerpt, control characters escaped.
std::string excerpt(std::string_view text);

// `message` with every run of more than kLongestWord characters without a space cut to its
// start and end around "...", kLongestWord in all: a 120 KB argument is not echoed whole, and
// a long path keeps its file name.
inline constexpr std::size_t kLongestWord = 80;
std::string shortened(std::string_view message);

// `--log-level L`: the lowest level of diagnostic lines written, one of "trace", "debug",
// "info", "warning" and "error", into `level`; `logLevelNamed` turns the name into the level
// (info for any other name).
void addLogLevelOption(CLI::App& cmd, std::string& level);
LogLevel logLevelNamed(std::string_view name);

// Parses the whole of `text` as a finite number; false for anything else ("1e", "nan").
bool parseNumber(std::string_view text, double& out);

}  // namespace vel::app

// The diagnostic log: developer lines the player never sees.
#pragma once

#include <string_view>

namespace vel {

enum class LogLevel { Trace, Debug, Info, Warning, Error };

// Writes one line. Every line is kept in the engine's bounded in-memory record; lines at or
// above the sink's threshold also go to the log file or stderr. Costs no allocation in steady
// state, so a line per animal per frame is affordable.
void log(std::string_view line, LogLevel level = LogLevel::Info);

// A fault in scene data or stored values (a missing child, an index out of range).
inline void logWarning(std::string_view line) { log(line, LogLevel::Warning); }

}  // namespace vel

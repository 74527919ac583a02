// The diagnostic log: developer lines the player never sees.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace vel {

enum class LogLevel { Trace, Debug, Info, Warning, Error };

// Writes one line. Every line is kept in the engine's bounded in-memory record; lines at or
// above the sink's threshold also go to the log file or stderr. Costs no allocation in steady
// state, so a line per animal per frame is affordable.
void log(std::string_view line, LogLevel level = LogLevel::Info);

// A line that is a string literal: only a constant expression makes one, so its text lives as
// long as the program and the record keeps it by reference, copying nothing.
class LogText {
 public:
  template <std::size_t N>
  explicit consteval LogText(const char (&text)[N]) : text_(text, N - 1) {}
  constexpr std::string_view view() const { return text_; }

 private:
  std::string_view text_;
};
void log(LogText line, LogLevel level = LogLevel::Info);

// Writes one line made of `prefix` followed directly by `value` in the general number format
// ("Distance :12.5"). `prefix` must outlive the record (pass a string literal): a line nobody
// reads at once is only formatted when it is read, which keeps a line per animal per frame
// cheap.
void logValue(std::string_view prefix, double value, LogLevel level = LogLevel::Info);
// logValue(prefix, value, level) followed by log(*next, level) when `next` is not null: code
// that writes both every frame (an animal's step) pays for one call.
void logValueThen(std::string_view prefix, double value, const LogText* next,
                  LogLevel level = LogLevel::Info);

// A fault in scene data or stored values (a missing child, an index out of range).
inline void logWarning(std::string_view line) {
  log(line, LogLevel::Warning);
}

// True the first time it is asked about `flag`, false ever after: the guard of a warning
// given once per component rather than once per frame. The line is only built when logged.
//
//   if (vel::once(warnedNoTarget_)) vel::logWarning("FollowScript on " + path + ": no Target");
[[nodiscard]] constexpr bool once(bool& flag) noexcept {
  return !std::exchange(flag, true);
}

}  // namespace vel

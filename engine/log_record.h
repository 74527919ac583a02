// The diagnostic log's record: the last lines in a bounded ring (one flat buffer of fixed
// slots, written in order, so steady state neither allocates nor scatters writes; a line longer
// than a slot keeps its tail in a reused side string), a sink (stderr or a file) with a level
// threshold, and an optional listener that sees every line (the scenario runner counts lines
// through it).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace vel {

class LogRecord {
 public:
  explicit LogRecord(std::size_t capacity = 4096);
  ~LogRecord();

  // A line that nobody reads at once (no listener, below the sink's threshold) and fits its
  // slot is only stored; the rest goes through the full path.
  void write(std::string_view line, LogLevel level) {
    if (line.size() > kShort || !quiet(level)) return writeHeard(line, level);
    copyShort(line, text_.data() + next_ * kSlot);
    entries_[next_] = {nullptr, 0, static_cast<std::uint32_t>(line.size()), 0};
    advance();
  }
  // A line whose text outlives the record (a literal), kept by reference.
  void writeText(std::string_view text, LogLevel level) {
    if (!quiet(level)) return writeHeard(text, level);
    storeText(text);
  }
  // `prefix` followed by `value` in the general format; `prefix` must outlive the record. It is
  // formatted at once only when the sink or the listener wants it.
  void writeValue(std::string_view prefix, double value, LogLevel level) {
    if (prefix.empty() || !quiet(level)) return writeValueHeard(prefix, value, level);
    storeValue(prefix, value);
  }

  // writeValue(prefix, value, level), then writeText(*next, level) when `next` is given.
  void writeValueThen(std::string_view prefix, double value, const LogText* next, LogLevel level) {
    if (prefix.empty() || !quiet(level)) return writeValueThenHeard(prefix, value, next, level);
    storeValue(prefix, value);
    if (next != nullptr) storeText(next->view());
  }

  // Lines still held, oldest first.
  std::vector<std::string> lines() const;
  std::uint64_t total() const { return total_; }  // lines written since start
  bool contains(std::string_view line) const;
  std::size_t count(std::string_view line) const;
  void clear();

  // Sink: lines at or above `threshold` go to `file` (stderr when null). Off by default.
  void setSink(std::FILE* file, LogLevel threshold);
  // Appends to the regular file at `path` (made when missing; never through a link, a FIFO or
  // a device); false, with `why` when given, when it cannot.
  bool openSinkFile(const std::string& path, LogLevel threshold, std::string* why = nullptr);
  void disableSink();
  // Echo: lines at or above `threshold` also go to `file` (the window's terminal while its
  // sink is the log file). nullptr turns it off.
  void setEcho(std::FILE* file, LogLevel threshold);
  std::function<void(std::string_view, LogLevel)> listener;

 private:
  static constexpr std::size_t kSlot = 120;  // bytes of a line kept inline
  // What a slot holds: a number line (prefix and value, formatted when read), a line kept by
  // reference (prefix alone, length kByReference) or text (its full length; the first kSlot
  // bytes in text_, the rest in overflow_).
  struct Entry {
    const char* prefix;  // null: the slot holds text
    std::uint32_t prefixSize;
    std::uint32_t length;
    double value;
  };
  static constexpr std::uint32_t kByReference = 0xffffffff;
  // Lines up to kShort bytes (most) are copied by a few moves instead of a call.
  static constexpr std::size_t kShort = 32;
  static void copyShort(std::string_view line, char* to) {
    const char* from = line.data();
    const std::size_t n = line.size();
    if (n >= 16) {  // two 16-byte moves that overlap as needed
      std::memcpy(to, from, 16);
      std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
      for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
  }
  bool quiet(LogLevel level) const {
    return !listener && !(sinkOn_ && level >= threshold_) && !(echo_ && level >= echoThreshold_);
  }
  void advance() {
    if (++next_ == capacity_) next_ = 0;
    ++total_;
  }
  // The quiet paths' stores: a literal kept by reference, a prefix with its number.
  void storeText(std::string_view text) {
    entries_[next_] = {text.data(), static_cast<std::uint32_t>(text.size()), kByReference, 0};
    advance();
  }
  void storeValue(std::string_view prefix, double value) {
    entries_[next_] = {prefix.data(), static_cast<std::uint32_t>(prefix.size()), 0, value};
    advance();
  }
  void writeHeard(std::string_view line, LogLevel level);
  void writeValueHeard(std::string_view prefix, double value, LogLevel level);
  void writeValueThenHeard(std::string_view prefix, double value, const LogText* next,
                           LogLevel level);
  std::string_view slot(std::size_t i, std::string& joined) const;
  std::vector<char> text_;             // capacity x kSlot
  std::vector<Entry> entries_;         // one per slot
  std::vector<std::string> overflow_;  // the part of a long line beyond kSlot
  std::size_t capacity_;
  std::size_t next_ = 0;
  std::uint64_t total_ = 0;
  std::FILE* sink_ = nullptr;
  bool sinkOwned_ = false;
  bool sinkOn_ = false;
  LogLevel threshold_ = LogLevel::Info;
  std::FILE* echo_ = nullptr;
  LogLevel echoThreshold_ = LogLevel::Warning;
};

}  // namespace vel

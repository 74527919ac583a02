// The diagnostic log's record: the last lines in a bounded ring (reused strings, so steady
// state does not allocate), a sink (stderr or a file) with a level threshold, and an optional
// listener that sees every line (the scenario runner counts lines through it).
#pragma once

#include <cstdint>
#include <cstdio>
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

  void write(std::string_view line, LogLevel level);

  // Lines still held, oldest first.
  std::vector<std::string> lines() const;
  std::uint64_t total() const { return total_; }  // lines written since start
  bool contains(std::string_view line) const;
  std::size_t count(std::string_view line) const;
  void clear();

  // Sink: lines at or above `threshold` go to `file` (stderr when null). Off by default.
  void setSink(std::FILE* file, LogLevel threshold);
  bool openSinkFile(const std::string& path, LogLevel threshold);
  void disableSink();
  std::function<void(std::string_view, LogLevel)> listener;

 private:
  std::vector<std::string> ring_;
  std::size_t next_ = 0;
  std::uint64_t total_ = 0;
  std::FILE* sink_ = nullptr;
  bool sinkOwned_ = false;
  bool sinkOn_ = false;
  LogLevel threshold_ = LogLevel::Info;
};

}  // namespace vel

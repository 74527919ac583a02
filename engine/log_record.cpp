#include "engine/log_record.h"

#include <algorithm>

namespace vel {

namespace {
constexpr std::size_t kReservedLine = 96;
const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Trace: return "trace";
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

LogRecord::LogRecord(std::size_t capacity) : ring_(std::max<std::size_t>(capacity, 1)) {
  for (auto& s : ring_) s.reserve(kReservedLine);
}

LogRecord::~LogRecord() { disableSink(); }

void LogRecord::write(std::string_view line, LogLevel level) {
  std::string& slot = ring_[next_];
  slot.assign(line.data(), line.size());
  next_ = (next_ + 1) % ring_.size();
  ++total_;
  if (sinkOn_ && level >= threshold_) {
    std::FILE* f = sink_ ? sink_ : stderr;
    if (level >= LogLevel::Warning) std::fprintf(f, "[%s] ", levelName(level));
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
  }
  if (listener) listener(line, level);
}

std::vector<std::string> LogRecord::lines() const {
  std::vector<std::string> out;
  std::size_t held = total_ < ring_.size() ? static_cast<std::size_t>(total_) : ring_.size();
  std::size_t start = (next_ + ring_.size() - held) % ring_.size();
  for (std::size_t i = 0; i < held; ++i) out.push_back(ring_[(start + i) % ring_.size()]);
  return out;
}

bool LogRecord::contains(std::string_view line) const { return count(line) > 0; }

std::size_t LogRecord::count(std::string_view line) const {
  std::size_t held = total_ < ring_.size() ? static_cast<std::size_t>(total_) : ring_.size();
  std::size_t start = (next_ + ring_.size() - held) % ring_.size();
  std::size_t n = 0;
  for (std::size_t i = 0; i < held; ++i)
    if (ring_[(start + i) % ring_.size()] == line) ++n;
  return n;
}

void LogRecord::clear() {
  next_ = 0;
  total_ = 0;
}

void LogRecord::setSink(std::FILE* file, LogLevel threshold) {
  disableSink();
  sink_ = file;
  sinkOwned_ = false;
  sinkOn_ = true;
  threshold_ = threshold;
}

bool LogRecord::openSinkFile(const std::string& path, LogLevel threshold) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  setSink(f, threshold);
  sinkOwned_ = true;
  return true;
}

void LogRecord::disableSink() {
  if (sinkOwned_ && sink_) std::fclose(sink_);
  sink_ = nullptr;
  sinkOwned_ = false;
  sinkOn_ = false;
}

}  // namespace vel

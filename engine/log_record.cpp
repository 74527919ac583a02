/*
 * Stores log lines in a ring of slots, hands them to the sink, the echo and the listener, and
 * turns the slots back into text for readers. Lines that someone hears at once end in writeHeard,
 * number lines after being formatted first. Readers work out the oldest held line from next_ and
 * total_, then let slot() rebuild each one.
 */
#include "engine/log_record.h"

#include <unistd.h>

#include <algorithm>

#include "engine/files/data_files.h"
#include "platform/format.h"

namespace vel {

namespace {
const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Trace:
      return "trace";
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

// One line per entry: a line break or other control character from data is escaped.
void emit(std::FILE* f, std::string_view line, LogLevel level) {
  if (level >= LogLevel::Warning) std::fprintf(f, "[%s] ", levelName(level));
  // Start of the run not yet written. Runs go out whole and a control byte as an escape: "a", line
  // feed, "b" prints a\x0ab. Tabs and bytes from 0x80 up pass unchanged.
  std::size_t clean = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto u = static_cast<unsigned char>(line[i]);
    if (u >= 0x20 || u == '\t') continue;
    std::fwrite(line.data() + clean, 1, i - clean, f);
    std::fprintf(f, "\\x%02x", u);
    clean = i + 1;
  }
  std::fwrite(line.data() + clean, 1, line.size() - clean, f);
  std::fputc('\n', f);
}
}  // namespace

// A capacity of 0 is raised to 1, so there is a slot to write and the modulo in the readers never
// divides by zero.
LogRecord::LogRecord(std::size_t capacity)
    : text_(std::max<std::size_t>(capacity, 1) * kSlot),
      entries_(std::max<std::size_t>(capacity, 1), Entry{nullptr, 0, 0, 0}),
      overflow_(std::max<std::size_t>(capacity, 1)),
      capacity_(std::max<std::size_t>(capacity, 1)) {}

LogRecord::~LogRecord() {
  disableSink();
}

void LogRecord::writeHeard(std::string_view line, LogLevel level) {
  const std::size_t inline_ = std::min(line.size(), kSlot);
  std::copy_n(line.data(), inline_, text_.data() + next_ * kSlot);
  entries_[next_] = {nullptr, 0, static_cast<std::uint32_t>(line.size()), 0};
  // A 150-byte line keeps 120 bytes in its slot and 30 here. Shorter lines leave an old tail
  // behind, which slot() ignores by checking the length.
  if (line.size() > kSlot) overflow_[next_].assign(line.substr(kSlot));
  advance();
  if (sinkOn_ && level >= threshold_) emit(sink_ ? sink_ : stderr, line, level);
  if (echo_ && level >= echoThreshold_) emit(echo_, line, level);
  // Comes after the line is stored and next_ has moved on, so a listener that writes to this
  // record fills the following slot.
  if (listener) listener(line, level);
}

void LogRecord::writeValueHeard(std::string_view prefix, double value, LogLevel level) {
  char buf[160];
  // At most 128 bytes of prefix are kept, which leaves 32 for the number. The text lives in a
  // local buffer, so it goes to write(), which copies, and not to writeText(), which may keep a
  // reference.
  std::size_t n = std::min(prefix.size(), sizeof buf - 32);
  std::copy_n(prefix.data(), n, buf);
  n += writeGeneral(buf + n, 32, value);
  write(std::string_view(buf, n), level);
}

// Each line as a line of its own: the first one's listener may change who hears the second.
void LogRecord::writeValueThenHeard(std::string_view prefix, double value, const LogText* next,
                                    LogLevel level) {
  writeValue(prefix, value, level);
  if (next != nullptr) writeText(next->view(), level);
}

// The view may point into `joined`, the ring or the caller's literal, so use it before `joined` is
// reused or the slot is overwritten.
std::string_view LogRecord::slot(std::size_t i, std::string& joined) const {
  const Entry& e = entries_[i];
  if (e.prefix != nullptr && e.length == kByReference) return {e.prefix, e.prefixSize};
  if (e.prefix != nullptr) {
    char buf[32];
    joined.assign(e.prefix, e.prefixSize);
    joined.append(buf, writeGeneral(buf, sizeof buf, e.value));
    return joined;
  }
  const std::string_view head(text_.data() + i * kSlot, std::min<std::size_t>(e.length, kSlot));
  if (e.length <= kSlot) return head;
  joined.assign(head);
  joined += overflow_[i];
  return joined;
}

std::vector<std::string> LogRecord::lines() const {
  std::vector<std::string> out;
  std::size_t held = total_ < capacity_ ? static_cast<std::size_t>(total_) : capacity_;
  // With capacity 4 and 6 lines written, next_ is 2 and held 4, so start is 2, the oldest line;
  // after only 2 lines it is 0. Adding capacity_ first keeps the unsigned subtraction from
  // wrapping.
  std::size_t start = (next_ + capacity_ - held) % capacity_;
  std::string joined;
  for (std::size_t i = 0; i < held; ++i) out.emplace_back(slot((start + i) % capacity_, joined));
  return out;
}

bool LogRecord::contains(std::string_view line) const {
  return count(line) > 0;
}

// Compares whole lines, not substrings; number lines are formatted anew for each call.
std::size_t LogRecord::count(std::string_view line) const {
  std::size_t held = total_ < capacity_ ? static_cast<std::size_t>(total_) : capacity_;
  std::size_t start = (next_ + capacity_ - held) % capacity_;
  std::size_t n = 0;
  std::string joined;
  for (std::size_t i = 0; i < held; ++i)
    if (slot((start + i) % capacity_, joined) == line) ++n;
  return n;
}

// Slots keep their old contents, but with total_ at 0 readers see none of them; total() restarts
// as well.
void LogRecord::clear() {
  next_ = 0;
  total_ = 0;
}

void LogRecord::setSink(std::FILE* file, LogLevel threshold) {
  // Closes a file the record opened itself before its pointer is replaced. The new one stays the
  // caller's to close.
  disableSink();
  sink_ = file;
  sinkOwned_ = false;
  sinkOn_ = true;
  threshold_ = threshold;
}

void LogRecord::setEcho(std::FILE* file, LogLevel threshold) {
  echo_ = file;
  echoThreshold_ = threshold;
}

bool LogRecord::openSinkFile(const std::string& path, LogLevel threshold, std::string* why) {
  std::string reason;
  const int fd = files::openForAppend(path, reason);
  std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "a");
  if (f == nullptr) {
    // Once fdopen succeeds the stream owns the descriptor; it is closed by hand only when that
    // fails. The previous sink is still in use on this path.
    if (fd >= 0) ::close(fd);
    if (why != nullptr) *why = fd < 0 ? reason : "cannot open it for writing";
    return false;
  }
  // Line by line: a run that is killed keeps every line written before (lines are rare).
  std::setvbuf(f, nullptr, _IOLBF, 0);
  setSink(f, threshold);
  // Must follow setSink, which clears the flag; otherwise disableSink would not close this file.
  sinkOwned_ = true;
  return true;
}

// Closes only an owned file, never stderr or a caller's, and resets the state so that a repeated
// call does nothing.
void LogRecord::disableSink() {
  if (sinkOwned_ && sink_) std::fclose(sink_);
  sink_ = nullptr;
  sinkOwned_ = false;
  sinkOn_ = false;
}

}  // namespace vel

/*
 * Checks option values while they are still text: first their spelling, then their conversion and
 * range. The two validator makers return callables that answer an empty string to accept and a
 * message to refuse, and leave the text itself as it was. Refused text is quoted through
 * excerpt(), which bounds and escapes it, while shortened() works on a whole finished message. The
 * log level option and its lookup share one table, so the names accepted are the names understood.
 */
#include "app/cli/option_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/format.h"
#include "platform/utf8.h"

namespace vel::app {

namespace {

// Counted in input bytes, before escaping: 24 control bytes still give 96 characters between the
// quotes.
constexpr std::size_t kExcerpt = 24;

constexpr std::pair<const char*, LogLevel> kLogLevels[] = {
    {"trace", LogLevel::Trace},     {"debug", LogLevel::Debug}, {"info", LogLevel::Info},
    {"warning", LogLevel::Warning}, {"error", LogLevel::Error},
};

// Takes one optional sign and no length limit, so "-" alone fails while a number too big for a
// long passes and is refused later for its range.
bool isDigits(std::string_view s) {
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Plain decimal: [+-] digits [. digits] [e [+-] digits], with digits on at least one side of
// the point; no hexadecimal, no "inf" or "nan", no spaces.
bool isPlainDecimal(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    // digits() must come first, since it also moves past the digits: with the operands swapped,
    // "1.5" would stop at the 5 and fail the last check. Keeping the old value lets "5." through,
    // and "." alone fails.
    mantissa = digits() || mantissa;
  }
  if (!mantissa) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == s.size();
}

}  // namespace

std::string excerpt(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kExcerpt; ++i) {
    // Unsigned, because a plain char may be signed: bytes of 0x80 and up would then be negative,
    // count as below 0x20 and be escaped. This way UTF-8 text passes unchanged.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += text[i];
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += text[i];
    }
  }
  if (text.size() > kExcerpt) out += "...";
  return out + "\"";
}

std::string shortened(std::string_view message) {
  // With a limit of 80 this gives a head of 38 and a tail of 39 bytes, and 38 + 3 + 39 = 80.
  constexpr std::size_t kHead = (kLongestWord - 3) / 2, kTail = kLongestWord - 3 - kHead;
  std::string out;
  out.reserve(std::min(message.size(), std::size_t{4096}));
  std::size_t at = 0;
  while (at < message.size()) {
    std::size_t end = at;
    while (end < message.size() && message[end] != ' ' && message[end] != '\n') ++end;
    const std::string_view word = message.substr(at, end - at);
    if (word.size() > kLongestWord) {
      // Cut between characters, never inside a UTF-8 sequence.
      auto continuation = [&](std::size_t i) { return utf8::isContinuation(word[i]); };
      // The head can only shrink and the tail can only start later, so a word cut between
      // characters may come out a few bytes under the limit but not over it.
      std::size_t head = kHead, tail = word.size() - kTail;
      while (head > 0 && continuation(head)) --head;
      while (tail < word.size() && continuation(tail)) ++tail;
      out.append(word.substr(0, head)).append("...").append(word.substr(tail));
    } else {
      out.append(word);
    }
    // The separator is copied as it stands, so line breaks and runs of spaces survive; two spaces
    // in a row just make an empty word.
    if (end < message.size()) out += message[end];
    at = end + 1;
  }
  return out;
}

bool parseNumber(std::string_view text, double& out) {
  // The spelling is checked before strtod sees it, as strtod itself would take "0x10", "inf" and
  // leading spaces.
  if (text.empty() || text.size() > 64 || !isPlainDecimal(text)) return false;
  const std::string copy(text);  // strtod wants a terminated string
  char* end = nullptr;
  out = std::strtod(copy.c_str(), &end);
  // "1e999" is spelled correctly but overflows to infinity, and is refused here. `out` has been
  // written by then, so callers must not use it after a false.
  return end == copy.c_str() + copy.size() && std::isfinite(out);
}

CLI::Validator wholeNumberFrom(long min, long max, std::string what) {
  const std::string range = decimal(min) + " to " + decimal(max);
  return CLI::Validator(
      [min, max, what = std::move(what), range](std::string& text) -> std::string {
        if (!isDigits(text)) return excerpt(text) + " is not a whole number";
        long value = 0;
        std::string_view digits = text;
        // from_chars reads a minus sign but not a plus, so "+7" needs its sign removed.
        if (digits.front() == '+') digits.remove_prefix(1);
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (r.ec != std::errc{} || value < min || value > max)
          return excerpt(text) + " is not " + what + " from " + range;
        return {};
      },
      decimal(min) + ".." + decimal(max));
}

CLI::Validator secondsUpTo(double max, std::string what) {
  return CLI::Validator(
      [max, what = std::move(what)](std::string& text) -> std::string {
        double value = 0;
        if (!parseNumber(text, value)) return excerpt(text) + " is not a number of " + what;
        if (!(value > 0) || value > max)
          return excerpt(text) + " is not a number of " + what + " above 0 and at most " +
                 general(max);
        return {};
      },
      "above 0, at most " + general(max));
}

void addLogLevelOption(CLI::App& cmd, std::string& level) {
  std::vector<std::string> names;
  // CLI11 writes the chosen name into `level` while parsing, so the caller's string must outlive
  // the parse.
  for (const auto& [name, value] : kLogLevels) names.emplace_back(name);
  cmd.add_option("--log-level", level, "Lowest level of log lines written")
      ->check(CLI::IsMember(names));
}

LogLevel logLevelNamed(std::string_view name) {
  for (const auto& [n, value] : kLogLevels)
    if (name == n) return value;
  return LogLevel::Info;
}

}  // namespace vel::app

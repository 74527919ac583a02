#include "platform/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace vel {

std::size_t writeGeneral(char* out, std::size_t capacity, double v) {
  auto put = [&](const char* s) {
    std::size_t n = 0;
    while (s[n] != '\0' && n < capacity) {
      out[n] = s[n];
      ++n;
    }
    return n;
  };
  if (std::isnan(v)) return put("NaN");
  if (std::isinf(v)) return put(v > 0 ? "Infinity" : "-Infinity");
  if (v == 0) return put("0");  // also for -0
  // Seven significant digits also hide the noise of a float widened to double (0.1f -> 0.1).
  auto r = std::to_chars(out, out + capacity, v, std::chars_format::general, 7);
  if (r.ec != std::errc{}) return 0;
  std::size_t n = static_cast<std::size_t>(r.ptr - out);
  for (std::size_t i = 0; i < n; ++i)
    if (out[i] == 'e') out[i] = 'E';
  return n;
}

std::string general(double v) {
  char buf[32];
  return std::string(buf, writeGeneral(buf, sizeof buf, v));
}

std::string decimal(std::int64_t v) {
  return std::to_string(v);
}

std::string twoDigits(std::int64_t v) {
  // The magnitude as unsigned: negating the lowest int64 would overflow.
  const std::uint64_t magnitude =
      v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  char buf[24];
  auto r = std::to_chars(buf + 1, buf + sizeof buf, magnitude);
  char* begin = buf + 1;
  if (r.ptr - begin < 2) *--begin = '0';
  return (v < 0 ? "-" : "") + std::string(begin, r.ptr);
}

}  // namespace vel

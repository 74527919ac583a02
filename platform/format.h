// The game's text formats: plain decimal integers, the general float format, "{0:00}".
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

// Writes `v` in the general format: at most 7 significant digits, no trailing zeros
// (100, 92.5, 1049, 99.98333). Returns the number of characters written (buffer >= 32).
std::size_t writeGeneral(char* out, std::size_t capacity, double v);
std::string general(double v);
std::string decimal(std::int64_t v);
// At least two digits with leading zeros, the "{0:00}" form (5 -> "05", 123 -> "123").
std::string twoDigits(std::int64_t v);

// A text built on the stack, for log lines written every frame without allocating.
template <std::size_t N>
class FixedText {
 public:
  FixedText& operator<<(std::string_view s) {
    std::size_t n = s.size() < N - size_ ? s.size() : N - size_;
    for (std::size_t i = 0; i < n; ++i) buf_[size_ + i] = s[i];
    size_ += n;
    return *this;
  }
  FixedText& operator<<(std::int64_t v) {
    auto r = std::to_chars(buf_ + size_, buf_ + N, v);
    if (r.ec == std::errc{}) size_ = static_cast<std::size_t>(r.ptr - buf_);
    return *this;
  }
  FixedText& operator<<(int v) { return *this << static_cast<std::int64_t>(v); }
  FixedText& operator<<(double v) {
    char tmp[32];
    return *this << std::string_view(tmp, writeGeneral(tmp, sizeof tmp, v));
  }
  FixedText& operator<<(float v) { return *this << static_cast<double>(v); }
  std::string_view view() const { return {buf_, size_}; }

 private:
  char buf_[N];
  std::size_t size_ = 0;
};

}  // namespace vel

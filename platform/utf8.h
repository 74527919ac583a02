// UTF-8 for texts the game shows and the player types: one encoder, one strict decoder and
// the continuation-byte test that keeps a cut from falling inside a letter.
//
//   vel::utf8::append(name, U'é');                  // two bytes
//   auto [cp, length, valid] = vel::utf8::decode(text, i);
//
// The decoder accepts only the shortest form of a code point up to U+10FFFF that is not a
// surrogate. A broken sequence is reported as invalid with the length of its longest valid
// beginning (at least one byte), so one replacement character stands for it and decoding goes
// on at the next byte that may start a letter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vel::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Whether `b` continues a sequence (10xxxxxx) rather than starting one.
constexpr bool isContinuation(unsigned char b) noexcept {
  return (b & 0xC0) == 0x80;
}
constexpr bool isContinuation(char b) noexcept {
  return isContinuation(static_cast<unsigned char>(b));
}

// Appends the UTF-8 form of `cp`; the caller passes a code point up to U+10FFFF.
inline void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

struct Decoded {
  char32_t codepoint = kReplacement;  // kReplacement when not valid
  std::size_t length = 1;             // bytes taken, at least one
  bool valid = false;
};

// Decodes the sequence at byte `i` of `s` (`i` < `s.size()`).
constexpr Decoded decode(std::string_view s, std::size_t i) noexcept {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) return {lead, 1, true};
  // The sequence's length and the range of its second byte, which excludes overlong forms,
  // surrogates and code points past U+10FFFF.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  std::size_t taken = 1;
  while (taken < length && i + taken < s.size()) {
    const auto b = static_cast<unsigned char>(s[i + taken]);
    if (b < (taken == 1 ? low : 0x80) || b > (taken == 1 ? high : 0xBF)) break;
    cp = (cp << 6) | (b & 0x3F);
    ++taken;
  }
  if (taken < length) return {kReplacement, taken, false};
  return {cp, length, true};
}

}  // namespace vel::utf8

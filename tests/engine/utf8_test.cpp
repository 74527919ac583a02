// The one UTF-8 helper: encoding each length, and decoding valid letters and every kind of
// broken sequence (stray and invalid bytes, cut-off letters, overlong forms, surrogates, code
// points past U+10FFFF) the way the log's JSON texts and the UI's glyphs rely on.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vel {
namespace {

TEST(Utf8, EncodesEachLengthAndDecodesItBack) {
  struct Case {
    char32_t cp;
    std::string_view bytes;
  };
  // Values sit on both sides of each change of length: 0x7F is the last one-byte code point and
  // 0x80 the first of two bytes, then 0x7FF/0x800 and 0xFFFF/0x10000; 0x10FFFF is the last code
  // point there is.
  const std::vector<Case> cases = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {U'é', "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {U'€', "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {U'🐯', "\xF0\x9F\x90\xAF"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    // The leading "x" shows that append keeps the text already there, and makes decode start at
    // offset 1 instead of 0.
    std::string out = "x";
    utf8::append(out, c.cp);
    EXPECT_EQ(out, "x" + std::string(c.bytes)) << std::hex << static_cast<unsigned>(c.cp);
    const utf8::Decoded d = utf8::decode(out, 1);
    EXPECT_TRUE(d.valid) << std::hex << static_cast<unsigned>(c.cp);
    EXPECT_EQ(d.codepoint, c.cp);
    EXPECT_EQ(d.length, c.bytes.size());
  }
}

TEST(Utf8, BrokenSequencesTakeTheirLongestValidBeginning) {
  struct Case {
    const char* what;
    std::string_view bytes;
    std::size_t length;  // bytes one replacement stands for
  };
  // "A" stands in its own literal because a hex escape takes in every hex digit after it, so
  // "\x80A" would be one oversized escape. The length counts bytes that could still begin a valid
  // letter: E2 82 gives 2, but E0 80 gives 1, since E0 needs A0 to BF next.
  const std::vector<Case> cases = {
      {"a stray continuation byte",
       "\x80"
       "A",
       1},
      {"a byte that never starts a letter",
       "\xFF"
       "A",
       1},
      {"a lead past U+10FFFF", "\xF5\x80\x80\x80", 1},
      {"an overlong two-byte lead", "\xC0\xAF", 1},
      {"an overlong two-byte form", "\xC1\xBF", 1},
      {"an overlong three-byte form", "\xE0\x80\xAF", 1},
      {"an overlong four-byte form", "\xF0\x80\x80\xAF", 1},
      {"a surrogate", "\xED\xA0\x80", 1},
      {"a code point past U+10FFFF", "\xF4\x90\x80\x80", 1},
      {"a two-byte letter cut at the end", "\xC3", 1},
      {"a three-byte letter cut at the end", "\xE2\x82", 2},
      {"a four-byte letter cut at the end", "\xF0\x9F\x90", 3},
      {"a three-byte letter cut by ASCII",
       "\xE2\x82"
       "A",
       2},
      {"a four-byte letter cut by a new lead", "\xF0\x9F\xC3\xA9", 2},
  };
  for (const Case& c : cases) {
    const utf8::Decoded d = utf8::decode(c.bytes, 0);
    EXPECT_FALSE(d.valid) << c.what;
    EXPECT_EQ(d.codepoint, utf8::kReplacement) << c.what;
    EXPECT_EQ(d.length, c.length) << c.what;
  }
}

TEST(Utf8, DecodingATextVisitsEveryLetterOnce) {
  const std::string_view text =
      "a\xC3\xA9\xE2\x82"
      "b\xF0\x9F\x90\xAF";
  std::vector<char32_t> seen;
  // The step is the decoded length, so even a broken sequence must report at least 1 or the loop
  // would never end. Here i goes 0, 1, 3, 5, 6 and stops at 10.
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    seen.push_back(d.codepoint);
    i += d.length;
  }
  EXPECT_EQ(seen, (std::vector<char32_t>{U'a', U'é', utf8::kReplacement, U'b', U'🐯'}));
}

TEST(Utf8, ContinuationBytes) {
  EXPECT_FALSE(utf8::isContinuation('A'));
  EXPECT_FALSE(utf8::isContinuation('\xC3'));
  // Where plain char is signed this value is negative, yet it must count just like the unsigned
  // byte below; continuation bytes run from 0x80 to 0xBF.
  EXPECT_TRUE(utf8::isContinuation('\xA9'));
  EXPECT_TRUE(utf8::isContinuation(static_cast<unsigned char>(0xBF)));
}

}  // namespace
}  // namespace vel

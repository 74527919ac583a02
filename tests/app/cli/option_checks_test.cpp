// The command line's shared checks: plain decimal numbers only, and messages that cut what is
// too long to echo.
#include "app/cli/option_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace vel::app {
namespace {

TEST(OptionChecks, NumbersArePlainDecimalsOnly) {
  struct Case {
    const char* text;
    bool ok;
  };
  for (const Case& c :
       {Case{"5", true},         Case{"0.25", true},  Case{".5", true},     Case{"5.", true},
        Case{"+3", true},        Case{"-2", true},    Case{"1.5e-1", true}, Case{"2E+2", true},
        Case{"0x1p3", false},    Case{"0X10", false}, Case{"inf", false},   Case{"nan", false},
        Case{"infinity", false}, Case{"1e", false},   Case{".", false},     Case{"e5", false},
        Case{" 5", false},       Case{"5 ", false},   Case{"1e400", false}, Case{"", false},
        Case{"1.2.3", false}}) {
    double v = 0;
    EXPECT_EQ(parseNumber(c.text, v), c.ok) << c.text;
  }
}

TEST(OptionChecks, ShortenedCutsEveryLongWordAroundDots) {
  const std::string exact(kLongestWord, 'a');
  EXPECT_EQ(shortened("keep " + exact + " as is"), "keep " + exact + " as is");
  const std::string path = "/" + std::string(200, 'd') + "/profile.db";
  const std::string cut = shortened("cannot open " + path + ": gone\nnext line");
  const std::string word = cut.substr(12, cut.find(' ', 12) - 12);
  EXPECT_EQ(word.size(), kLongestWord) << cut;
  EXPECT_EQ(word.substr(0, 4), "/ddd");
  EXPECT_NE(word.find("..."), std::string::npos);
  EXPECT_EQ(word.substr(word.size() - 12), "/profile.db:") << "the file name is kept";
  EXPECT_EQ(cut.substr(12 + word.size()), " gone\nnext line");
  // Never inside a UTF-8 sequence: two-byte letters all along stay whole on both sides.
  std::string letters;
  for (int i = 0; i < 100; ++i) letters += "\xc3\xa9";
  const std::string u = shortened(letters);
  EXPECT_LE(u.size(), kLongestWord);
  const std::size_t dots = u.find("...");
  ASSERT_NE(dots, std::string::npos);
  EXPECT_EQ(dots % 2, 0u);
  EXPECT_EQ((u.size() - dots - 3) % 2, 0u);
  EXPECT_EQ(static_cast<unsigned char>(u[dots + 3]), 0xc3u);
}

}  // namespace
}  // namespace vel::app

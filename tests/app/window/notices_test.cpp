// What the window tells the player over the game: notices wrapped to the window's width, and
// the UI font looked for where the game installs it, then where the system keeps it.
#include "app/window/notices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vel::app {
namespace {

TEST(WindowNotices, NoticesWrapAtSpacesAndCutWordsLongerThanALine) {
  EXPECT_EQ(wrapNotice("Saving failed: your progress is not being stored", 20),
            (std::vector<std::string>{"Saving failed: your", "progress is not", "being stored"}));
  EXPECT_EQ(wrapNotice("in /a/very/long/path/profile.db now", 10),
            (std::vector<std::string>{"in", "/a/very/lo", "ng/path/pr", "ofile.db", "now"}));
  EXPECT_TRUE(wrapNotice("", 10).empty());
  for (const std::string& line : wrapNotice(std::string(1000, 'x') + " y", 37))
    EXPECT_LE(line.size(), 37u);
}

TEST(WindowNotices, TheUiFontIsTheFirstThatExistsElseAMessageNamesItAndItsPackage) {
  vel::test::TempDir dir;
  const auto bundled = dir.path() / "fonts" / "DejaVuSans.ttf";
  const auto system = dir.path() / "system" / "DejaVuSans.ttf";
  std::string missing;
  EXPECT_TRUE(findUiFont({bundled, system}, missing).empty());
  EXPECT_THAT(missing, ::testing::HasSubstr("the UI font DejaVuSans.ttf is missing"));
  EXPECT_THAT(missing, ::testing::HasSubstr(bundled.string() + ", " + system.string()));
  EXPECT_THAT(missing, ::testing::HasSubstr("install the package fonts-dejavu-core"));

  std::filesystem::create_directories(system.parent_path());
  std::ofstream(system) << "font";
  EXPECT_EQ(findUiFont({bundled, system}, missing), system);
  std::filesystem::create_directories(bundled);  // a folder is not a font
  EXPECT_EQ(findUiFont({bundled, system}, missing), system);
  std::filesystem::remove(bundled);
  std::ofstream(bundled) << "font";
  EXPECT_EQ(findUiFont({bundled, system}, missing), bundled) << "the installed copy first";
}

}  // namespace
}  // namespace vel::app

// Where the program finds its data: an installed copy its own folder (complete or not), a
// program in its build tree the source tree.
#include "app/data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

TEST(DataDir, AnInstalledCopyKeepsToItsOwnDataEvenWhenIncomplete) {
  test::TempDir dir;
  const fs::path prefix = dir.path() / "prefix", build = dir.path() / "build";
  const fs::path source = dir.path() / "source";
  fs::create_directories(prefix / "bin");
  fs::create_directories(source / "scenes");
  // Where the installed program looks, as the build placed it relative to bin/.
  const fs::path installed = dataDirFor(prefix / "bin" / "vellicor", build, source);
  ASSERT_NE(installed, source) << "an installed copy never reads the source tree";
  EXPECT_EQ(installed.string().rfind(prefix.string(), 0), 0u) << installed;

  fs::create_directories(installed / "scenes");
  std::ofstream(installed / "scenes" / "index.json") << "{}";
  EXPECT_EQ(dataDirFor(prefix / "bin" / "vellicor", build, source), installed);
  // The build tree's program reads the source tree, unless data was installed beside it.
  EXPECT_EQ(dataDirFor(build / "vellicor", build, source), source);
  EXPECT_EQ(dataDirFor(build / "sub" / "vellicor", build / "", source), source);
  EXPECT_NE(dataDirFor(dir.path() / "build-other" / "vellicor", build, source), source)
      << "a folder merely named like the build tree is not it";
  EXPECT_EQ(dataDirFor({}, build, source), source);
}

}  // namespace
}  // namespace vel::app

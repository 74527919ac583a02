/*
 * Checks how SceneCatalog reads a folder's index.json: the order of the scenes gives their build
 * index, and a bad index is refused with a message. Each case writes its text into a fresh
 * temporary folder, then reads that folder into a new catalog.
 */
#include "engine/scene_catalog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct IndexFolder {
  vel::test::TempDir dir{"vellicor-catalog"};
  // Taken from dir, so dir must be declared first.
  const fs::path& path = dir.path();
  void write(const std::string& text) const { std::ofstream(path / "index.json") << text; }
};

TEST(SceneCatalog, BuildIndexIsThePositionInTheIndex) {
  IndexFolder dir;
  dir.write(
      R"({"scenes": [{"name": "Loading", "file": "a.json"}, {"name": "Tiger Scene", "file": "t/t.json"}]})");
  vel::SceneCatalog catalog;
  std::string error;
  ASSERT_TRUE(catalog.read(dir.path, error)) << error;
  EXPECT_EQ(catalog.directory, dir.path);
  EXPECT_EQ(catalog.indexOf("Loading"), 0);
  EXPECT_EQ(catalog.indexOf("Tiger Scene"), 1);
  EXPECT_EQ(catalog.indexOf("MainMenu"), -1);
  EXPECT_EQ(catalog.files[1], "t/t.json");
}

TEST(SceneCatalog, BadIndexIsRejectedAndLeavesTheCatalogAsItWas) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"scenes": [{"name": "A", "file": "a.json"}, {"name": "A", "file": "b.json"}]})",
       "scene \"A\" is listed twice"},
      {R"({"scenes": [{"name": "A"}]})", "scene 0: expected {\"name\": ..., \"file\": ...}"},
      {R"({"scene": []})", "expected an object with \"scenes\""},
      {"{\"scenes\": [\n}", "JSON syntax error at line 2, column 1"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    IndexFolder dir;
    dir.write(text);
    vel::SceneCatalog catalog;
    // A name set before the read shows whether a refused index touches the catalog: a reader that
    // cleared it first would lose this one.
    catalog.names = {"Kept"};
    std::string error;
    EXPECT_FALSE(catalog.read(dir.path, error));
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_EQ(catalog.names, std::vector<std::string>{"Kept"});
  }
}

}  // namespace

/*
 * Exercises the helpers of vel::files on real files, links, pipes and folders made in a temporary
 * folder for each test. Reads are checked by outcome, reason text and output buffer. References
 * are checked first as plain text, then through links on disk. Replacing and appending are checked
 * by reading the folder back with two small helpers that do not use the code under test.
 */
#include "engine/files/data_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vel::files::Read;

// A file that cannot be opened gives an empty string, just as an empty file does, so an empty
// result alone does not show that the file exists.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted because directory_iterator promises no order, and the callers compare with a fixed list.
// A link is listed under its own name.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class DataFiles : public ::testing::Test {
 protected:
  // Must stay declared before dir, which is initialised from it: members are initialised in order
  // of declaration.
  vel::test::TempDir temp{"vellicor-files"};
  const fs::path& dir = temp.path();
};

// Everything but a regular file within its limit is refused at once, with a reason: the call
// returning at all shows a FIFO or a device is not waited on.
TEST_F(DataFiles, HostileFilesAreRefusedWithoutWaiting) {
  std::ofstream(dir / "plain.txt") << "hello";
  // One byte over the limit of 100 used below, the smallest size that must be refused.
  std::ofstream(dir / "big.txt") << std::string(101, 'x');
  // A plain blocking open of a FIFO for reading waits for a writer, and none comes here.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink(dir / "plain.txt", dir / "link-to-plain");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  {  // 2 GB that take no room: refused by its size, not read
    std::ofstream(dir / "sparse");
    fs::resize_file(dir / "sparse", 2'000'000'000ULL);
  }
  struct Case {
    const char* name;
    Read outcome;
    std::string why;
  };
  // Links are judged by what they lead to, so "zero" is a device and "dangling" is missing, not
  // refused. "plain.txt/below" uses a file as if it were a folder, and that counts as missing too.
  const std::vector<Case> cases = {
      {"plain.txt", Read::ok, ""},
      {"link-to-plain", Read::ok, ""},  // a link to a regular file reads what it leads to
      {"big.txt", Read::refused, "a file of 101 bytes, over the limit of 100 bytes"},
      {"sparse", Read::refused, "a file of 2000000000 bytes, over the limit of 100 bytes"},
      {"pipe", Read::refused, "a named pipe, not a regular file"},
      {"folder", Read::refused, "a folder, not a regular file"},
      {"zero", Read::refused, "a device, not a regular file"},
      {"dangling", Read::missing, "no such file"},
      {"absent", Read::missing, "no such file"},
      {"plain.txt/below", Read::missing, "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with old text so that a failed read is seen to empty the output, not just leave it
    // alone.
    std::string text = "stale", why;
    EXPECT_EQ(vel::files::readFile(dir / c.name, 100, text, why), c.outcome);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(text, c.outcome == Read::ok ? "hello" : "");
    std::vector<unsigned char> bytes;
    EXPECT_EQ(vel::files::readFile(dir / c.name, 100, bytes, why), c.outcome);
    EXPECT_EQ(bytes.size(), c.outcome == Read::ok ? 5u : 0u);
  }
}

// A kernel file claiming no size but giving bytes is refused, not read as empty.
TEST_F(DataFiles, AFileLongerThanItsSizeIsRefused) {
  std::string text, why;
  ASSERT_TRUE(fs::exists("/proc/self/status"));
  // The limit of 1048576 bytes is far above what this file gives, so the refusal comes from the
  // size mismatch and not from the limit.
  EXPECT_EQ(vel::files::readFile("/proc/self/status", 1 << 20, text, why), Read::refused);
  EXPECT_EQ(why, "the file is longer than its size says");
}

TEST_F(DataFiles, ReferencesStayInsideTheirFolder) {
  struct Case {
    const char* ref;
    std::string why;  // empty: allowed
  };
  // Only a whole part equal to ".." counts as climbing, so "..cat/x.." passes. "sub/.." is refused
  // although it would end at the folder itself: the parts are not cancelled against each other.
  const std::vector<Case> cases = {
      {"cat", ""},
      {"sub/cat", ""},
      {"..cat/x..", ""},
      {"./cat", ""},
      {"", "an empty name"},
      {"/tmp/x/evil", "an absolute path, where only a name inside the folder is allowed"},
      {"../../etc/passwd",
       "a path climbing out with \"..\", where only a name inside the folder is allowed"},
      {"sub/../../x",
       "a path climbing out with \"..\", where only a name inside the folder is "
       "allowed"},
      {"sub/..", "a path climbing out with \"..\", where only a name inside the folder is allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    std::string why;
    EXPECT_EQ(vel::files::checkReference(c.ref, why), c.why.empty());
    EXPECT_EQ(why, c.why);
  }
  std::string why;
  // The length is given because a view built from the literal alone would end at the zero byte and
  // test just "a".
  EXPECT_FALSE(vel::files::checkReference(std::string_view("a\0b", 3), why));

  // Through links: one staying inside is followed, one leading out is refused.
  const fs::path data = dir / "data";
  fs::create_directories(data / "real");
  std::ofstream(data / "real" / "in.glb") << "x";
  std::ofstream(dir / "secret") << "x";
  fs::create_symlink(dir / "secret", data / "out.glb");
  // "up" leads to the parent of data, so "up/secret" names a file outside through a folder link,
  // while "out.glb" is itself the link leading out.
  fs::create_directory_symlink(dir, data / "up");
  fs::create_directory_symlink(data / "real", data / "near");
  fs::path out;
  EXPECT_TRUE(vel::files::resolveInside(data, "near/in.glb", out, why)) << why;
  // The path comes back as joined, with "near" still in it, not as the resolved data/real/in.glb.
  EXPECT_EQ(out, data / "near/in.glb");
  // A name with no file behind it yet is accepted, so a caller may resolve a path before creating
  // the file.
  EXPECT_TRUE(vel::files::resolveInside(data, "not-yet.glb", out, why)) << why;
  for (const char* ref : {"out.glb", "up/secret"}) {
    SCOPED_TRACE(ref);
    EXPECT_FALSE(vel::files::resolveInside(data, ref, out, why));
    EXPECT_EQ(why, "a link leading outside the folder " + data.string());
    // Holds a path from the successful calls above unless the refusal clears it; a caller ignoring
    // the result then has no old path to open.
    EXPECT_TRUE(out.empty());
  }
  EXPECT_FALSE(vel::files::resolveInside(data, "/etc/passwd", out, why));
}

// A link planted where a temporary file used to go, or in place of the file itself, is never
// written through; nothing is left beside the file.
TEST_F(DataFiles, ReplacingNeverWritesThroughALink) {
  const fs::path file = dir / "settings.toml";
  std::ofstream(dir / "victim") << "keep";
  fs::create_symlink(dir / "victim", dir / "settings.toml.tmp");
  std::string why;
  ASSERT_TRUE(vel::files::replaceFile(file, "a = 1\n", why)) << why;
  EXPECT_EQ(contents(file), "a = 1\n");
  EXPECT_EQ(contents(dir / "victim"), "keep");
  // The first call created the file; this one goes over an existing one.
  ASSERT_TRUE(vel::files::replaceFile(file, "a = 2\n", why)) << why;
  EXPECT_EQ(contents(file), "a = 2\n");
  // The planted link keeps its name and no fourth entry appears, so the temporary file had another
  // name and is gone.
  EXPECT_EQ(namesIn(dir),
            (std::vector<std::string>{"settings.toml", "settings.toml.tmp", "victim"}));

  // The file itself a link: the link is replaced by the file, its target untouched.
  fs::remove(file);
  fs::create_symlink(dir / "victim", file);
  ASSERT_TRUE(vel::files::replaceFile(file, "a = 3\n", why)) << why;
  // contents follows links, so the text alone would not show that the link was replaced.
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(contents(file), "a = 3\n");
  EXPECT_EQ(contents(dir / "victim"), "keep");

  // A missing folder is made.
  ASSERT_TRUE(vel::files::replaceFile(dir / "new" / "input.toml", "", why)) << why;
  EXPECT_TRUE(fs::is_regular_file(dir / "new" / "input.toml"));
}

TEST_F(DataFiles, ReplacingWhatCannotBeReplacedSaysWhy) {
  fs::create_directories(dir / "settings.toml" / "inside");
  std::string why;
  // The folder holds another folder, so it cannot give way as an empty one might.
  EXPECT_FALSE(vel::files::replaceFile(dir / "settings.toml", "a = 1\n", why));
  EXPECT_EQ(why, "a folder, not a regular file");
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"settings.toml"})) << "no temporary left";

  // Root is not held back by permission bits, so the write would succeed there and the check would
  // fail.
  if (::geteuid() != 0) {  // a folder that may not be written
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(vel::files::replaceFile(dir / "locked" / "f", "x", why));
    // rfind from position 0 tests for a prefix; the rest of the reason is left open.
    EXPECT_EQ(why.rfind("cannot create a temporary file beside it: ", 0), 0u) << why;
    fs::permissions(dir / "locked", fs::perms::owner_all);
  }
}

TEST_F(DataFiles, AppendingTakesOnlyARegularFile) {
  const fs::path file = dir / "analytics.jsonl";
  std::string why;
  // The first call creates the file, the second must add to its end.
  ASSERT_TRUE(vel::files::appendToFile(file, "one\n", why)) << why;
  ASSERT_TRUE(vel::files::appendToFile(file, "two\n", why)) << why;
  EXPECT_EQ(contents(file), "one\ntwo\n");

  std::ofstream(dir / "target") << "keep";
  fs::create_symlink(dir / "target", dir / "link");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  fs::create_symlink("/dev/null", dir / "null");
  // Appending does not follow links: /dev/null behind a link is reported as a link, where reading
  // reports the device it leads to.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"link", "a link, not a regular file"},
      {"null", "a link, not a regular file"},
      {"pipe", "a named pipe, not a regular file"},
      {"folder", "a folder, not a regular file"},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(vel::files::appendToFile(dir / name, "x\n", why));
    EXPECT_EQ(why, reason);
  }
  EXPECT_EQ(contents(dir / "target"), "keep");
}

}  // namespace

// A disk that fills during a run: every command that keeps a profile ends with status 1 and
// says that the progress was not saved, never a report of success. The disk is filled for
// real, through the file size limit of the process (a write past it fails as on a full disk).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/support/temp_dir.h"

namespace vel::app {
namespace {

// Runs the executable with `args` and `--profile`, its files limited to `blocks` of 512 bytes
// (SIGXFSZ ignored, so a write past the limit fails instead of killing it); stderr joined.
int runOnSmallDisk(const std::string& args, const std::string& profile, int blocks,
                   std::string& output) {
  const std::string cmd = "timeout 120 sh -c \"trap '' XFSZ; ulimit -f " + std::to_string(blocks) +
                          "; exec " + VELLICOR_EXE + " " + args + " --profile '" + profile +
                          "'\" 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::array<char, 512> buf;
  output.clear();
  while (fgets(buf.data(), buf.size(), p)) output += buf.data();
  const int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(SavingOnAFullDisk, EveryCommandFailsAndSaysTheProgressIsNotSaved) {
  // 32 KiB: room for the profile's shared-memory index, not for the log of a level's commits.
  constexpr int kSmall = 64;
  struct Case {
    const char* args;
    const char* reported;  // what the run reports before the saving error
  };
  const Case cases[] = {
      {"autoplay --levels 1-1", "completed 1 of 1 levels"},
      {"autoplay --monkey --seed 2 --seconds 30", "monkey seed 2:"},
  };
  for (const Case& c : cases) {
    vel::test::TempDir dir("vellicor-full-disk");
    const std::string profile = (dir.path() / "profile.db").string();
    std::string out;
    EXPECT_EQ(runOnSmallDisk(c.args, profile, kSmall, out), 1) << c.args << "\n" << out;
    EXPECT_THAT(out, ::testing::HasSubstr(c.reported)) << c.args;
    // A commit really failed, and the run says so last.
    EXPECT_THAT(out, ::testing::HasSubstr("profile file " + profile + ": saving failed ("));
    EXPECT_THAT(
        out, ::testing::HasSubstr("saving failed: the progress of this run is not in " + profile))
        << c.args << "\n"
        << out;
    // The same run with room on the disk succeeds.
    vel::test::TempDir roomy("vellicor-full-disk");
    EXPECT_EQ(runOnSmallDisk(c.args, (roomy.path() / "profile.db").string(), 1 << 20, out), 0)
        << c.args << "\n"
        << out;
  }
}

}  // namespace
}  // namespace vel::app

// The fixture of the play command's tests: a fresh folder for the player's profile, and the
// play job run in this process with its standard output captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "tests/support/temp_dir.h"

namespace vel::app::test {

class PlayTest : public ::testing::Test {
 protected:
  explicit PlayTest(const std::string& folderPrefix) : folder_(folderPrefix) {}

  // Runs the job against the game's scenes (unless `options` names others), its standard
  // output in `out`; returns its exit status.
  static int play(PlayOptions options, std::string& out) {
    if (options.scenesDir.empty()) options.scenesDir = VELLICOR_SCENES_DIR;
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    const auto flags = std::cout.flags();
    const int status = runPlay(options);
    std::cout.flags(flags);
    std::cout.rdbuf(old);
    out = captured.str();
    return status;
  }
  std::filesystem::path profile() const { return dir_ / "profile.db"; }

  vel::test::TempDir folder_;
  const std::filesystem::path& dir_ = folder_.path();
};

}  // namespace vel::app::test

// The engine set up for a bot or a monkey run: the game's components, a profile (in memory, or
// an SQLite file), every ad ready and rewarded videos watched, a fixed wall clock, and a count
// of the error lines the diagnostic log gets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"

namespace vel::autoplay {

struct SessionOptions {
  std::string scenesDir;
  std::string profilePath;  // empty: a fresh profile in memory
  std::string logFile;      // empty: warnings and errors go to stderr
  std::uint32_t seed = 1;
  bool quiet = false;  // no log sink at all (benchmarks, tests)
};

class Session {
 public:
  // Builds the engine; `error` says why when it returns null.
  static std::unique_ptr<Session> open(const SessionOptions& options, std::string& error);

  Engine& engine() { return *engine_; }
  std::uint64_t errorLines() const { return errors_; }
  const std::string& firstError() const { return firstError_; }
  // Whether the game has a scene component of this type (what the front end has built).
  bool hasComponent(std::string_view type) const;
  const std::filesystem::path& profileFile() const { return profileFile_; }
  // Commits that carried writes to the profile, so far.
  std::uint64_t profileCommits() const { return *commits_; }

 private:
  std::unique_ptr<Engine> engine_;
  std::uint64_t errors_ = 0;
  std::string firstError_;
  std::filesystem::path profileFile_;
  std::shared_ptr<std::uint64_t> commits_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace vel::autoplay

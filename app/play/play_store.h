// The player's profile as the headless play job sees it. Nothing reaches the file before play
// begins, so a run that fails while it sets up leaves the profile as it was.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/profile/profile_stores.h"

namespace vel::app {

// Every override below has a rule of its own (writes held until play begins, the "Tutorial"
// override), so a forwarding base would spare only these declarations, which every store
// repeats from the interface; the wrapper implements the interface directly.
class PlayStore : public CommittingProfileStore {
 public:
  // `chosenLevel` (1..15, or 0 for none) reads as "CurrentLevel" and is stored when play begins.
  // With `pastTutorial`, "Tutorial" reads 1 until the game writes it, and is never stored for
  // it: a headless run plays the level as after the tutorial, and the player keeps it to come.
  PlayStore(std::unique_ptr<SqliteProfileStore> file, std::int32_t chosenLevel, bool pastTutorial);

  // Play begins: the writes held so far go to the file at the next commit, and later ones as
  // the engine commits them.
  void begin();
  // Whether every change has reached the file (see SqliteProfileStore::saved).
  bool saved() const override { return file_->saved(); }
  const std::filesystem::path& file() const { return file_->file(); }

  std::int32_t getInt(std::string_view key, std::int32_t fallback) override;
  float getFloat(std::string_view key, float fallback) override;
  std::string getString(std::string_view key, std::string_view fallback) override;
  void setInt(std::string_view key, std::int32_t value) override;
  void setFloat(std::string_view key, float value) override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) override;
  void deleteKey(std::string_view key) override;
  void commit() override;
  // Tidies the file's log at scene changes, as the engine asks, once play has begun.
  void checkpoint() override;

 private:
  using Entry = MemoryProfileStore::Entry;
  // The value held for `key` before play begins; nullptr when none (an entry holding nullopt
  // is a held deletion).
  const std::optional<Entry>* held(std::string_view key) const;
  void hold(std::string_view key, std::optional<Entry> value);
  bool tutorialOverridden(std::string_view key) const;

  std::unique_ptr<SqliteProfileStore> file_;
  std::map<std::string, std::optional<Entry>, std::less<>> held_;
  bool begun_ = false;
  bool pastTutorial_ = false;
};

}  // namespace vel::app

// Profile store implementations: SQLite on disk for the game, in memory for tests.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/profile.h"

namespace vel {

// A store whose writes are batched until commit(): the engine commits at the end of every
// frame that wrote, on scene change and on exit.
class CommittingProfileStore : public ProfileStore {
 public:
  virtual void commit() = 0;
  // Tidies the store's files between frames (the engine calls it on scene changes); what was
  // committed is durable before and after.
  virtual void checkpoint() {}
  // Whether every change made so far has reached the store: false after a commit failed (a
  // full disk, a locked file), until a later one succeeds.
  virtual bool saved() const { return true; }
};

class MemoryProfileStore : public CommittingProfileStore {
 public:
  std::int32_t getInt(std::string_view key, std::int32_t fallback) override;
  float getFloat(std::string_view key, float fallback) override;
  std::string getString(std::string_view key, std::string_view fallback) override;
  void setInt(std::string_view key, std::int32_t value) override;
  void setFloat(std::string_view key, float value) override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) override;
  void deleteKey(std::string_view key) override;
  void reserveKey(std::string_view key) override;
  void commit() override {}

  using Entry = std::variant<std::int32_t, float, std::string>;
  using Map = std::map<std::string, Entry, std::less<>>;
  const Map& entries() const { return values_; }

 private:
  template <typename T>
  void put(std::string_view key, T&& value);
  Map values_;
  // Keys made room for and not written (or deleted since): their nodes move into values_ at
  // their first write, and back when deleted.
  Map reserved_;
};

// SQLite file in WAL mode, prepared statements only, an in-memory cache in front; the writes
// since the last commit go to disk as one transaction.
class SqliteProfileStore : public CommittingProfileStore {
 public:
  // Opens or creates the profile at `file` (creating its folder). A file that cannot be opened
  // or is not a profile gives nullptr and an error naming the file; it is never replaced.
  static std::unique_ptr<SqliteProfileStore> open(const std::filesystem::path& file,
                                                  std::string& error);
  ~SqliteProfileStore() override;  // commits

  std::int32_t getInt(std::string_view key, std::int32_t fallback) override;
  float getFloat(std::string_view key, float fallback) override;
  std::string getString(std::string_view key, std::string_view fallback) override;
  void setInt(std::string_view key, std::int32_t value) override;
  void setFloat(std::string_view key, float value) override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) override;
  void deleteKey(std::string_view key) override;
  void reserveKey(std::string_view key) override;
  void commit() override;
  // Copies the write-ahead log into the database (the commits never do; see the .cpp).
  void checkpoint() override;
  bool saved() const override;

  const std::filesystem::path& file() const;

 private:
  struct Impl;
  explicit SqliteProfileStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Makes room in `store` for every key the game declared (declareProfileKeys); the engine does
// it at each scene load and when a store is set.
void reserveDeclaredKeys(ProfileStore& store);

// $XDG_DATA_HOME/vellicor/profile.db, else ~/.local/share/vellicor/profile.db.
std::filesystem::path defaultProfilePath();

}  // namespace vel

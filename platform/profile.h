// The profile store: the persistent key-value store of 32-bit integers, 32-bit floats and
// strings shared by all scenes. A write is visible to every later read at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  // Reads return `fallback` when the key has never been written (or holds another type).
  virtual std::int32_t getInt(std::string_view key, std::int32_t fallback) = 0;
  virtual float getFloat(std::string_view key, float fallback) = 0;
  virtual std::string getString(std::string_view key, std::string_view fallback) = 0;
  virtual void setInt(std::string_view key, std::int32_t value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual bool hasKey(std::string_view key) = 0;
  virtual void deleteKey(std::string_view key) = 0;
  // Makes room for `key`, so that its first write allocates nothing; the key stays absent
  // until it is written.
  virtual void reserveKey(std::string_view key) { (void)key; }
};

// Declares every key the game writes. At each scene load the engine makes room for them in
// the running profile, so that no frame of play allocates for a key written the first time.
void declareProfileKeys(std::vector<std::string> keys);

// The store of the running game (never null).
ProfileStore& profile();

}  // namespace vel

#include <string>

#include "engine/profile/profile_stores.h"

namespace vel {

namespace {

// The value under `key` when it holds a T; null when absent or of another type.
template <typename T>
const T* find(const std::map<std::string, MemoryProfileStore::Entry, std::less<>>& values,
              std::string_view key) {
  auto it = values.find(key);
  return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

template <typename T>
void put(std::map<std::string, MemoryProfileStore::Entry, std::less<>>& values,
         std::string_view key, T&& value) {
  auto it = values.find(key);
  if (it == values.end()) {
    values.emplace(std::string(key), std::forward<T>(value));
  } else {
    it->second = std::forward<T>(value);
  }
}

}  // namespace

std::int32_t MemoryProfileStore::getInt(std::string_view key, std::int32_t fallback) {
  const auto* v = find<std::int32_t>(values_, key);
  return v ? *v : fallback;
}

float MemoryProfileStore::getFloat(std::string_view key, float fallback) {
  const auto* v = find<float>(values_, key);
  return v ? *v : fallback;
}

std::string MemoryProfileStore::getString(std::string_view key, std::string_view fallback) {
  const auto* v = find<std::string>(values_, key);
  return v ? *v : std::string(fallback);
}

void MemoryProfileStore::setInt(std::string_view key, std::int32_t value) {
  put(values_, key, value);
}

void MemoryProfileStore::setFloat(std::string_view key, float value) {
  put(values_, key, value);
}

void MemoryProfileStore::setString(std::string_view key, std::string_view value) {
  put(values_, key, std::string(value));
}

bool MemoryProfileStore::hasKey(std::string_view key) {
  return values_.find(key) != values_.end();
}

void MemoryProfileStore::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

}  // namespace vel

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

}  // namespace

// A key written for the first time takes its reserved node when it has one (no allocation).
template <typename T>
void MemoryProfileStore::put(std::string_view key, T&& value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::forward<T>(value);
    return;
  }
  if (auto r = reserved_.find(key); r != reserved_.end()) {
    auto node = reserved_.extract(r);
    node.mapped() = std::forward<T>(value);
    values_.insert(std::move(node));
    return;
  }
  values_.emplace(std::string(key), std::forward<T>(value));
}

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
  put(key, value);
}

void MemoryProfileStore::setFloat(std::string_view key, float value) {
  put(key, value);
}

void MemoryProfileStore::setString(std::string_view key, std::string_view value) {
  // Reuses the string's buffer when the key already holds a string.
  if (auto it = values_.find(key); it != values_.end())
    if (auto* s = std::get_if<std::string>(&it->second)) {
      s->assign(value);
      return;
    }
  put(key, std::string(value));
}

bool MemoryProfileStore::hasKey(std::string_view key) {
  return values_.find(key) != values_.end();
}

void MemoryProfileStore::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) reserved_.insert(values_.extract(it));
}

void MemoryProfileStore::reserveKey(std::string_view key) {
  if (values_.find(key) == values_.end() && reserved_.find(key) == reserved_.end())
    reserved_.emplace(std::string(key), Entry{});
}

}  // namespace vel

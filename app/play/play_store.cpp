/*
 * Lays a map of pending changes over a SQLite-backed profile. Until begin() runs, sets and
 * deletions land in the map, and commit() and checkpoint() do nothing; begin() replays the map
 * into the file, and from then on writes pass straight through. Reads ask the map first and the
 * file last, with the "Tutorial" override between them in getInt() and hasKey().
 */
#include "app/play/play_store.h"

#include <variant>

#include "game/profile/profile_keys.h"

namespace vel::app {

PlayStore::PlayStore(std::unique_ptr<SqliteProfileStore> file, std::int32_t chosenLevel,
                     bool pastTutorial)
    : file_(std::move(file)), pastTutorial_(pastTutorial) {
  if (chosenLevel > 0) hold(keys::CurrentLevel.name, Entry{chosenLevel});
}

void PlayStore::begin() {
  begun_ = true;
  // Replays each key's last held state; a nullopt is a deletion and is tested first because the
  // branches after it dereference the value.
  for (auto& [key, value] : held_) {
    if (!value)
      file_->deleteKey(key);
    else if (auto* i = std::get_if<std::int32_t>(&*value))
      file_->setInt(key, *i);
    else if (auto* f = std::get_if<float>(&*value))
      file_->setFloat(key, *f);
    else
      file_->setString(key, std::get<std::string>(*value));
  }
  // Held entries hide the file from the getters, so one left here would mask later writes.
  held_.clear();
}

const std::optional<PlayStore::Entry>* PlayStore::held(std::string_view key) const {
  auto it = held_.find(key);
  return it == held_.end() ? nullptr : &it->second;
}

void PlayStore::hold(std::string_view key, std::optional<Entry> value) {
  auto it = held_.find(key);
  if (it == held_.end())
    held_.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
}

bool PlayStore::tutorialOverridden(std::string_view key) const {
  return pastTutorial_ && key == keys::Tutorial.name;
}

std::int32_t PlayStore::getInt(std::string_view key, std::int32_t fallback) {
  if (const auto* h = held(key)) {
    // A held deletion, or a held value of another type, reads as the fallback; the file's older
    // value is not consulted.
    const auto* i = *h ? std::get_if<std::int32_t>(&**h) : nullptr;
    return i ? *i : fallback;
  }
  return tutorialOverridden(key) ? 1 : file_->getInt(key, fallback);
}

float PlayStore::getFloat(std::string_view key, float fallback) {
  if (const auto* h = held(key)) {
    const auto* f = *h ? std::get_if<float>(&**h) : nullptr;
    return f ? *f : fallback;
  }
  return file_->getFloat(key, fallback);
}

std::string PlayStore::getString(std::string_view key, std::string_view fallback) {
  if (const auto* h = held(key)) {
    const auto* s = *h ? std::get_if<std::string>(&**h) : nullptr;
    return s ? *s : std::string(fallback);
  }
  return file_->getString(key, fallback);
}

void PlayStore::setInt(std::string_view key, std::int32_t value) {
  // A write by the game ends the override, so the value written is what reads return from here on.
  if (key == keys::Tutorial.name) pastTutorial_ = false;
  if (!begun_) return hold(key, Entry{value});
  file_->setInt(key, value);
}

void PlayStore::setFloat(std::string_view key, float value) {
  if (key == keys::Tutorial.name) pastTutorial_ = false;
  if (!begun_) return hold(key, Entry{value});
  file_->setFloat(key, value);
}

void PlayStore::setString(std::string_view key, std::string_view value) {
  if (key == keys::Tutorial.name) pastTutorial_ = false;
  if (!begun_) return hold(key, Entry{std::string(value)});
  file_->setString(key, value);
}

bool PlayStore::hasKey(std::string_view key) {
  // A held deletion answers false even while the file still has the key.
  if (const auto* h = held(key)) return h->has_value();
  return tutorialOverridden(key) || file_->hasKey(key);
}

void PlayStore::deleteKey(std::string_view key) {
  if (key == keys::Tutorial.name) pastTutorial_ = false;
  if (!begun_) return hold(key, std::nullopt);
  file_->deleteKey(key);
}

void PlayStore::commit() {
  if (begun_) file_->commit();
}

void PlayStore::checkpoint() {
  if (begun_) file_->checkpoint();
}

}  // namespace vel::app

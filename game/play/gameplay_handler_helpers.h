// Small fail-soft helpers shared by the level controller's source files. Scene data may leave
// references empty or arrays short; these log one warning naming the place and go on.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace vel {
class AudioSource;
class GameObject;
}  // namespace vel

namespace gameplay {

// Entry `i` of a designer array of values (texts), or nullptr with a warning naming `what`.
template <class T>
const T* entryAt(const std::vector<T>& v, long i, std::string_view what) {
  if (i >= 0 && static_cast<std::size_t>(i) < v.size()) return &v[static_cast<std::size_t>(i)];
  vel::logWarning(std::string("index ") + std::to_string(i) + " out of range of " +
                  std::string(what) + " (" + std::to_string(v.size()) + " entries)");
  return nullptr;
}

// Child `path` of the level object `level` (nullptr, silently, when `level` is null; a missing
// step warns). The happy path allocates nothing: the per-frame watchers use it.
vel::GameObject* childOfLevel(vel::GameObject* level, std::initializer_list<int> path);
// Enables the minimap marker on `o`; warns when `o` carries none. Null `o` is skipped (its
// look-up has already warned).
void enableMarker(vel::GameObject* o);
// Enables or disables the animal controller on `o`; warns when `o` carries none.
void enableController(vel::GameObject* o, bool on);
// Plays `s` when the scene data set it.
void play(vel::AudioSource* s);

}  // namespace gameplay

// Hooks run guarded: an exception thrown by game code becomes one error line naming the
// component and its object, and goes no further.
#pragma once

#include <exception>
#include <string>

#include "platform/component.h"
#include "platform/log.h"
#include "platform/object.h"

namespace vel {

inline std::string describe(const Component& c) {
  return c.classBinding().typeName + " on " + c.object().path();
}

template <class Fn>
void guardedHook(const char* where, const Component& c, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log(describe(c) + ": " + where + " failed: " + e.what(), LogLevel::Error);
  } catch (...) {
    log(describe(c) + ": " + where + " failed", LogLevel::Error);
  }
}

}  // namespace vel

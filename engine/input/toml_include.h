// toml++ without exceptions, warnings of the third-party header silenced; and where a parse
// error or a value stands ("file:line").
#pragma once

#include <sstream>
#include <string>

#define TOML_EXCEPTIONS 0
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <toml++/toml.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vel::devices {

inline std::string tomlWhere(const std::string& name, const toml::source_region& r) {
  return name + ":" + std::to_string(r.begin.line);
}

// A float as TOML writes it: always with a point or an exponent, so it reads back as a float.
inline std::string tomlNumber(float v) {
  std::ostringstream s;
  s << v;
  std::string t = s.str();
  if (t.find_first_of(".e") == std::string::npos) t += ".0";
  return t;
}

}  // namespace vel::devices

// toml++ without exceptions, warnings of the third-party header silenced; where a parse error
// or a value stands ("file:line"); numbers written so they read back, and read with their range
// checked.
#pragma once

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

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

#include "engine/input/config_file.h"

namespace vel::devices {

inline std::string tomlWhere(const std::string& name, const toml::source_region& r) {
  return name + ":" + std::to_string(r.begin.line);
}

// A float as TOML writes it: the shortest text that reads back as the same float, always with a
// point or an exponent so it reads back as a float ("nan" and "inf" as TOML spells them).
inline std::string tomlNumber(float v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  std::string t(buffer, ec == std::errc() ? end : buffer);
  if (t.find_first_of(".e") == std::string::npos) t += ".0";
  return t;
}

// Parses `text` once it keeps to the configuration limits (config_file.h); on failure false with
// `error` placed by `name` and line.
inline bool parseConfig(std::string_view text, const std::string& name, toml::table& out,
                        std::string& error) {
  std::string why;
  std::size_t line = 0;
  if (!checkConfigShape(text, line, why)) {
    error = name + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + why;
    return false;
  }
  toml::parse_result parsed = toml::parse(text, name);
  if (!parsed) {
    error =
        tomlWhere(name, parsed.error().source()) + ": " + std::string(parsed.error().description());
    return false;
  }
  out = std::move(parsed).table();
  return true;
}

// The number `node` holds as a float, when it is one (an integer too), finite and within
// [lo, hi]; else none, with `why` saying which it is not.
inline std::optional<float> tomlNumberIn(const toml::node& node, float lo, float hi,
                                         std::string& why) {
  const auto v = node.value<double>();
  if (!v || !node.is_number()) {
    why = "must be a number";
    return std::nullopt;
  }
  if (!std::isfinite(*v)) {
    why = "= " +
          std::string(std::isnan(*v) ? "nan"
                      : *v > 0       ? "inf"
                                     : "-inf") +
          " is not a finite number";
    return std::nullopt;
  }
  // A double beyond the float range has no float to become: it is refused before the cast.
  const bool fits = std::fabs(*v) <= static_cast<double>(std::numeric_limits<float>::max());
  const float f = fits ? static_cast<float>(*v) : 0.0f;
  if (!fits || f < lo || f > hi) {
    std::ostringstream s;
    s << "= " << *v << " is outside " << tomlNumber(lo) << " .. " << tomlNumber(hi);
    why = s.str();
    return std::nullopt;
  }
  return f;
}

}  // namespace vel::devices

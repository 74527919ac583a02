/*
 * Builds the one table of layout fields shared by widgets, with a check on each field that looks
 * at x and y and ignores z. A check returns an empty string to accept and a message to refuse.
 */
#include "engine/components/widget_bindings.h"

#include <cmath>
#include <string>

#include "platform/components/widget.h"

namespace vel {

namespace {

// A value of another kind passes here: the kind check that follows reports it.
const Vec3& point(const Value& v) {
  // Static, since the reference returned must stay valid after the call.
  static const Vec3 zero;
  const auto* p = std::get_if<Vec3>(&v);
  return p != nullptr ? *p : zero;
}

// Both ends are included, and NaN fails the comparisons.
bool unit(float v) {
  return v >= 0 && v <= 1;
}

std::string unitPoint(const Value& v) {
  const Vec3& p = point(v);
  return unit(p.x) && unit(p.y) ? "" : "x and y must lie in 0..1";
}

std::string unitPointOrUnset(const Value& v) {
  const Vec3& p = point(v);
  // Only the exact pair (-1, -1) means unset; (-1, 0.5) falls through to the range check and is
  // refused.
  if (p.x == -1 && p.y == -1) return "";
  return unit(p.x) && unit(p.y) ? "" : "x and y must lie in 0..1 (or both be -1: no span)";
}

std::string finite(const Value& v) {
  const Vec3& p = point(v);
  return std::isfinite(p.x) && std::isfinite(p.y) ? "" : "x and y must be finite numbers";
}

std::string extent(const Value& v) {
  const Vec3& p = point(v);
  // Infinity would pass the >= 0 tests, so finiteness is checked separately; zero extents are
  // accepted.
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.y >= 0
             ? ""
             : "width and height must be finite and not negative";
}

}  // namespace

const ClassBinding& widgetBindings() {
  static const ClassBinding table = BindingBuilder<Widget>("Widget")
                                        .field("anchor", &Widget::anchor)
                                        .refusing(unitPoint)
                                        .field("anchorMax", &Widget::anchorMax)
                                        .refusing(unitPointOrUnset)
                                        .field("pivot", &Widget::pivot)
                                        .refusing(unitPoint)
                                        .field("offset", &Widget::offset)
                                        .refusing(finite)
                                        .field("size", &Widget::size)
                                        .refusing(extent)
                                        .build();
  return table;
}

}  // namespace vel

/*
 * Describes the image widget to scene data, on top of the shared widget fields, and checks two of
 * its values. Each checker receives the raw value and returns an empty string to accept it or the
 * reason for refusing it; the table attaches each one right after the field it guards.
 */
#include "platform/components/image.h"

#include <string>

#include "engine/components/widget_bindings.h"

namespace vel {

namespace {

// A whole number is taken as well as a float, so scene data may write 1 for full opacity. A value
// of another kind counts as 0 and passes this range check.
std::string opacity(const Value& v) {
  const float a = std::holds_alternative<float>(v) ? std::get<float>(v)
                  : std::holds_alternative<std::int32_t>(v)
                      ? static_cast<float>(std::get<std::int32_t>(v))
                      : 0;
  // Both ends are allowed; NaN fails the comparisons and is refused.
  return a >= 0 && a <= 1 ? "" : "the opacity must lie in 0..1";
}

std::string fillMethodName(const Value& v) {
  const auto* name = std::get_if<std::string>(&v);
  if (name == nullptr) return "";  // the kind check reports it
  const std::string& m = *name;
  return m.empty() || m == "horizontal" || m == "radial"
             ? ""
             : "expected \"horizontal\", \"radial\" or \"\"";
}

}  // namespace

const ClassBinding& Image::bindings() {
  static const ClassBinding table = BindingBuilder<Image>("Image")
                                        .inherit(widgetBindings())
                                        .field("fillAmount", &Image::fillAmount)
                                        .field("fillMethod", &Image::fillMethod)
                                        .refusing(fillMethodName)
                                        .field("colour", &Image::colour)
                                        .field("alpha", &Image::alpha)
                                        .refusing(opacity)
                                        .field("blocksPointer", &Image::blocksPointer)
                                        .field("sprite", &Image::sprite)
                                        .op("setFill", &Image::setFill)
                                        .build();
  return table;
}

}  // namespace vel

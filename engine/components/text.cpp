/*
 * Builds the binding table for Text on top of the shared widget fields. Two checks guard its own
 * fields: each gets the proposed value and returns an empty string to accept it or a message to
 * refuse it.
 */
#include "platform/components/text.h"

#include <string>

#include "engine/components/widget_bindings.h"

namespace vel {

namespace {

std::string alignmentName(const Value& v) {
  const auto* name = std::get_if<std::string>(&v);
  if (name == nullptr) return "";  // the kind check reports it
  return *name == "left" || *name == "center" || *name == "right"
             ? ""
             : "expected \"left\", \"center\" or \"right\"";
}

// A size of 400 passes and 0 does not; NaN fails the comparisons and is refused too. A value that
// is not a float passes here.
std::string fontSizeRange(const Value& v) {
  const auto* size = std::get_if<float>(&v);
  return size == nullptr || (*size > 0 && *size <= 400) ? "" : "the size must lie in 0..400";
}

}  // namespace

const ClassBinding& Text::bindings() {
  static const ClassBinding table = BindingBuilder<Text>("Text")
                                        .inherit(widgetBindings())
                                        .field("text", &Text::text)
                                        .field("fontSize", &Text::fontSize)
                                        .refusing(fontSizeRange)
                                        .field("colour", &Text::colour)
                                        .field("alignment", &Text::alignment)
                                        .refusing(alignmentName)
                                        .build();
  return table;
}

}  // namespace vel

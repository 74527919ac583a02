#include "platform/components/input_field.h"

#include "engine/components/widget_bindings.h"
#include "platform/utf8.h"

namespace vel {

const ClassBinding& InputField::bindings() {
  static const ClassBinding table = BindingBuilder<InputField>("InputField")
                                        .inherit(widgetBindings())
                                        .field("text", &InputField::text)
                                        .field("placeholder", &InputField::placeholder)
                                        .field("characterLimit", &InputField::characterLimit)
                                        .op("type", &InputField::type)
                                        .build();
  return table;
}

void InputField::type(const std::string& t) {
  if (characterLimit <= 0) {
    text = t;
    return;
  }
  // The limit counts characters, not bytes: a typed name may hold multi-byte UTF-8 letters,
  // and cutting one in half would leave a broken text.
  std::size_t end = 0;
  std::int32_t count = 0;
  while (end < t.size()) {
    if (count == characterLimit) break;
    ++count;
    ++end;
    while (end < t.size() && utf8::isContinuation(t[end])) ++end;
  }
  text.assign(t, 0, end);
}

}  // namespace vel

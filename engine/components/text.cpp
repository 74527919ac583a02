#include "platform/components/text.h"

#include "engine/components/widget_bindings.h"

namespace vel {

const ClassBinding& Text::bindings() {
  static const ClassBinding table = BindingBuilder<Text>("Text")
                                        .inherit(widgetBindings())
                                        .field("text", &Text::text)
                                        .field("fontSize", &Text::fontSize)
                                        .field("colour", &Text::colour)
                                        .build();
  return table;
}

}  // namespace vel

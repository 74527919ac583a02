#include "engine/components/widget_bindings.h"

#include "platform/components/widget.h"

namespace vel {

const ClassBinding& widgetBindings() {
  static const ClassBinding table = BindingBuilder<Widget>("Widget")
                                        .field("anchor", &Widget::anchor)
                                        .field("offset", &Widget::offset)
                                        .field("size", &Widget::size)
                                        .build();
  return table;
}

}  // namespace vel

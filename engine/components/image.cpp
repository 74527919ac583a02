#include "platform/components/image.h"

#include "engine/components/widget_bindings.h"

namespace vel {

const ClassBinding& Image::bindings() {
  static const ClassBinding table = BindingBuilder<Image>("Image")
                                        .inherit(widgetBindings())
                                        .field("fillAmount", &Image::fillAmount)
                                        .field("colour", &Image::colour)
                                        .field("sprite", &Image::sprite)
                                        .op("setFill", &Image::setFill)
                                        .build();
  return table;
}

}  // namespace vel

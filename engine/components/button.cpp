#include "platform/components/button.h"

#include <string>

#include "engine/components/widget_bindings.h"
#include "platform/log.h"
#include "platform/object.h"

namespace vel {

const ClassBinding& Button::bindings() {
  static const ClassBinding table = BindingBuilder<Button>("Button")
                                        .inherit(widgetBindings())
                                        .field("interactable", &Button::interactable)
                                        .field("back", &Button::back)
                                        .field("label", &Button::label)
                                        .field("targets", &Button::targets)
                                        .field("components", &Button::components)
                                        .field("operations", &Button::operations)
                                        .field("arguments", &Button::arguments)
                                        .build();
  return table;
}

bool Button::click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  // A binding may hide this button or change its arrays, so every index is checked afresh
  // and the remaining bindings still run, as one click.
  for (std::size_t i = 0; i < targets.size(); ++i) {
    auto warn = [&](const std::string& what) {
      logWarning("Button " + object().path() + " binding " + std::to_string(i) + ": " + what);
    };
    GameObject* target = targets[i];
    if (target == nullptr || target->destroyed()) {
      warn("no target object");
      continue;
    }
    const std::string typeName = i < components.size() ? components[i] : std::string();
    Component* component = typeName.empty() ? nullptr : target->get(typeName);
    if (component == nullptr) {
      warn("no component \"" + typeName + "\" on " + target->path());
      continue;
    }
    const std::string opName = i < operations.size() ? operations[i] : std::string();
    const OperationInfo* op = component->classBinding().operation(opName);
    if (op == nullptr) {
      warn("no operation \"" + opName + "\" on " + typeName + " of " + target->path());
      continue;
    }
    // The scene gives the argument as text (empty for none); callOperation parses it to the
    // operation's kind and reports a mismatch.
    const Arg arg = i < arguments.size() ? arguments[i] : std::string();
    callOperation(*component, *op, arg);
  }
  return true;
}

}  // namespace vel

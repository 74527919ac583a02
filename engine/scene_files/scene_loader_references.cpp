// The scene loader's last pass, references (loader.h): once every object exists, each path
// noted while writing fields resolves to its object or to the first component of the field's
// type on it.
#include "engine/engine.h"
#include "engine/scene_files/loader.h"

namespace vel::scene_files {

void Loader::resolveReferences() {
  for (const PendingRef& p : pending_) {
    const std::string* file = p.entry->value.file;
    const std::size_t index = p.field->isArray ? p.index : std::string::npos;
    std::string why;
    const ObjectNode* target = resolvePath(root_, *p.node, p.path, why);
    if (target == nullptr || target->object == nullptr) {
      error(file, p.node, fieldWhere(*p.owner, *p.entry, index), why);
      continue;
    }
    GameObject* obj = target->object;
    // Built only for a message.
    const auto whose = [&] { return "object " + inQuotes(pathOf(*target)) + " has no "; };
    if (p.field->kind == ValueKind::Object) {
      if (!p.requiredType.empty()) {
        bool found = false;
        for (const auto& comp : obj->components())
          found = found || comp->classBinding().typeName == p.requiredType;
        if (!found) {
          error(file, p.node, fieldWhere(*p.owner, *p.entry, index),
                whose() + std::string(p.requiredType) + " component");
          continue;
        }
      }
      if (!writeField(*p.component, *p.field, p.index, Value(obj)))
        error(file, p.node, fieldWhere(*p.owner, *p.entry, index),
              "the reference cannot be stored");
      continue;
    }
    // A component reference takes the first component of the object that has the field's type.
    bool stored = false;
    for (const auto& comp : obj->components()) {
      if (writeField(*p.component, *p.field, p.index, Value(comp.get()))) {
        stored = true;
        break;
      }
    }
    if (!stored) {
      const std::string type = p.field->refTypeName.empty() ? "component of the field's type"
                                                            : p.field->refTypeName + " component";
      error(file, p.node, fieldWhere(*p.owner, *p.entry, index), whose() + type);
    }
  }
}

}  // namespace vel::scene_files

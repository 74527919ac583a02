/*
 * Keeps pointers to binding tables by type name, so a registered table must outlive the registry.
 */
#include "engine/registry.h"

namespace vel {

void ComponentRegistry::add(const ClassBinding& table) {
  types_[table.typeName] = &table;
}

const ClassBinding* ComponentRegistry::find(std::string_view typeName) const {
  auto it = types_.find(typeName);
  return it == types_.end() ? nullptr : it->second;
}

}  // namespace vel

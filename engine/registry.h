// The registry of component classes by type name: the factories and binding tables the scene
// loader and the scenario runner use.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/binding.h"

namespace vel {

class ComponentRegistry {
 public:
  // Registers a class by its table's type name; a second registration of a name replaces it.
  void add(const ClassBinding& table);
  template <class T>
  void add() {
    add(T::bindings());
  }
  const ClassBinding* find(std::string_view typeName) const;  // nullptr when unknown
  const std::map<std::string, const ClassBinding*, std::less<>>& all() const { return types_; }

 private:
  std::map<std::string, const ClassBinding*, std::less<>> types_;
};

// Registers the engine's own components (colliders, animator, audio, UI widgets, ...).
void registerEngineComponents(ComponentRegistry& registry);

}  // namespace vel

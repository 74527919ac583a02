// Bound reference fields, indexed by what they point at, so that removing an object costs what
// refers to it rather than a pass over the whole scene. A field is noted when a scene starts
// (every component), when a component first goes live, and whenever the binding table writes a
// reference (the loader, copies, the scenario runner). When an object or component is removed,
// every noted field that still points at it becomes null.
//
// A reference that code stores later in a field is not noted; the removed object it points at
// stays allocated (marked destroyed) until the scene unloads, so it never points into freed
// memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vel {

class ClassBinding;
class Component;
struct FieldInfo;

class SceneReferences {
 public:
  void note(Component& holder, const FieldInfo& field, std::size_t index, const void* target);
  // Notes every reference the component's bound fields hold now.
  void noteAll(Component& holder);
  // Makes room for noting these components' references once more, as each does when it first
  // goes live, so that showing an object for the first time allocates nothing.
  void reserveRenotes(const std::vector<Component*>& holders);
  // Sets to null every noted field that still points at `target`, and forgets them.
  void clearTo(const void* target);
  void clear() { byTarget_.clear(); }
  std::size_t noted() const;

 private:
  struct Slot {
    Component* holder;
    const FieldInfo* field;
    std::size_t index;
  };
  struct Slots {
    std::vector<Slot> slots;
    std::size_t pruneAt = 16;  // drops the slots of removed holders when the list grows past it
    std::size_t extra = 0;     // counted by reserveRenotes
  };
  const std::vector<const FieldInfo*>& referenceFields(const ClassBinding& type);
  std::unordered_map<const void*, Slots> byTarget_;
  std::unordered_map<const ClassBinding*, std::vector<const FieldInfo*>> fieldsByType_;
};

// The binding table's writes report here (to the current engine's running scene, if any).
void noteReference(Component& holder, const FieldInfo& field, std::size_t index,
                   const void* target);

}  // namespace vel

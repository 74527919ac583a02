/*
 * Keeps a reverse index from each referenced address to the component fields noted as holding it.
 * noteAll and noteReference both feed note, which appends a slot; clearTo later walks one target's
 * slots and nulls the fields. Slots are only hints: they may be stale or repeated, so clearTo
 * reads each field again before writing.
 */
#include "engine/scene_references.h"

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "platform/binding.h"
#include "platform/component.h"
#include "platform/object.h"

namespace vel {

namespace {
const void* targetOf(const Value& v) {
  if (auto* o = std::get_if<GameObject*>(&v)) return *o;
  if (auto* c = std::get_if<Component*>(&v)) return *c;
  return nullptr;
}
}  // namespace

// Built once per class. The cached pointers point into type.fields, so that list must not move or
// change afterwards.
const std::vector<const FieldInfo*>& SceneReferences::referenceFields(const ClassBinding& type) {
  auto [it, added] = fieldsByType_.try_emplace(&type);
  if (added)
    for (const FieldInfo& f : type.fields)
      if (f.kind == ValueKind::Object || f.kind == ValueKind::ComponentRef)
        it->second.push_back(&f);
  return it->second;
}

void SceneReferences::note(Component& holder, const FieldInfo& field, std::size_t index,
                           const void* target) {
  if (!target) return;
  Slots& s = byTarget_[target];
  if (s.slots.size() >= s.pruneAt) {
    std::erase_if(s.slots, [](const Slot& x) { return x.holder->object().destroyed(); });
    // Doubling keeps pruning rare: if 10 of 16 holders are destroyed, 6 slots stay and the next
    // prune waits for 28.
    s.pruneAt = 2 * s.slots.size() + 16;
  }
  s.slots.push_back({&holder, &field, index});
}

void SceneReferences::noteAll(Component& holder) {
  for (const FieldInfo* f : referenceFields(holder.classBinding())) {
    const std::size_t n = fieldSize(holder, *f);
    for (std::size_t i = 0; i < n; ++i) {
      Value v;
      if (readField(holder, *f, i, v)) note(holder, *f, i, targetOf(v));
    }
  }
}

void SceneReferences::reserveRenotes(const std::vector<Component*>& holders) {
  for (Component* holder : holders)
    for (const FieldInfo* f : referenceFields(holder->classBinding())) {
      const std::size_t n = fieldSize(*holder, *f);
      for (std::size_t i = 0; i < n; ++i) {
        Value v;
        if (!readField(*holder, *f, i, v)) continue;
        // A null reference finds nothing here, since note never stores a null key.
        if (auto it = byTarget_.find(targetOf(v)); it != byTarget_.end()) ++it->second.extra;
      }
    }
  // Counting comes first so that each list grows once, by its full total.
  for (auto& [target, s] : byTarget_) {
    if (s.extra == 0) continue;
    s.slots.reserve(s.slots.size() + s.extra);
    s.extra = 0;
  }
}

void SceneReferences::clearTo(const void* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  for (const Slot& s : it->second.slots) {
    // Removed holders stay allocated until the scene unloads, so this read is safe.
    if (s.holder->object().destroyed() || s.index >= fieldSize(*s.holder, *s.field)) continue;
    Value v;
    // The field may have been repointed since, or already nulled through a duplicate slot.
    if (!readField(*s.holder, *s.field, s.index, v) || targetOf(v) != target) continue;
    // A null write reported to noteReference returns at once there, so the slots being walked do
    // not change.
    if (s.field->kind == ValueKind::Object)
      writeField(*s.holder, *s.field, s.index, Value{static_cast<GameObject*>(nullptr)});
    else
      writeField(*s.holder, *s.field, s.index, Value{static_cast<Component*>(nullptr)});
  }
  byTarget_.erase(it);
}

// Counts slots, stale and duplicate ones included, not distinct fields.
std::size_t SceneReferences::noted() const {
  std::size_t n = 0;
  for (const auto& [target, s] : byTarget_) n += s.slots.size();
  return n;
}

void noteReference(Component& holder, const FieldInfo& field, std::size_t index,
                   const void* target) {
  // hasCurrent must be tested before Engine::current() is called below.
  if (!target || !Engine::hasCurrent() || EngineAccess::owner(holder) == nullptr) return;
  Engine& e = Engine::current();
  if (e.scene() && &holder.object().scene() == e.scene())
    e.references().note(holder, field, index, target);
}

}  // namespace vel

/*
 * Switches components between live and dead and runs their start, update and late update hooks.
 * Going live puts a component in the per-frame lists its class needs and, on request, in the queue
 * of starts; the frame loop then drains that queue and walks the lists. Hooks may show or hide
 * components during a walk, so removal only nulls an entry and additions go at the end. Each
 * component remembers its index in a list, which makes removal constant-time.
 */
#include "engine/lifecycle.h"

#include <algorithm>

#include "engine/engine_access.h"
#include "engine/hook_guard.h"

namespace vel {

void Lifecycle::HookList::add(Component& c, std::int32_t& slot) {
  slot = static_cast<std::int32_t>(entries.size());
  entries.push_back(&c);
}

// The entry must still be this component, because clear() empties the lists without resetting the
// slots. Setting the slot to -1 makes a second removal do nothing, so goDead followed by forget
// counts one hole.
void Lifecycle::HookList::remove(Component& c, std::int32_t& slot) {
  if (slot >= 0 && static_cast<std::size_t>(slot) < entries.size() &&
      entries[static_cast<std::size_t>(slot)] == &c) {
    entries[static_cast<std::size_t>(slot)] = nullptr;
    ++holes;
  }
  slot = -1;
}

// Waits until at least half the entries are holes: with 10 entries, 4 holes stay and 5 are
// squeezed out. Order is kept and moved components get their new index. It must not run during a
// walk over the same list.
void Lifecycle::HookList::compact(std::int32_t& (*slot)(Component&)) {
  if (holes == 0 || holes * 2 < entries.size()) return;
  std::size_t w = 0;
  for (std::size_t r = 0; r < entries.size(); ++r) {
    if (!entries[r]) continue;
    slot(*entries[r]) = static_cast<std::int32_t>(w);
    entries[w++] = entries[r];
  }
  entries.resize(w);
  holes = 0;
}

void Lifecycle::goLive(Component& c, bool queueStart) {
  // Set, like the list slots, before onActivate, so that a goDead from inside the hook finds
  // everything to undo.
  EngineAccess::live(c) = true;
  const ClassBinding& binding = c.classBinding();
  if (binding.updates) updaters_.add(c, EngineAccess::updateSlot(c));
  if (binding.lateUpdates) lateUpdaters_.add(c, EngineAccess::lateSlot(c));
  if (binding.collider) static_cast<Collider&>(c).markChanged();  // the physics world looks again
  guardedHook("activation", c, [&] { c.onActivate(); });
  // Its onActivate may have hidden it again; then it starts when it next goes live.
  if (queueStart && !EngineAccess::started(c) && !EngineAccess::startQueued(c) &&
      EngineAccess::live(c)) {
    EngineAccess::startQueued(c) = true;
    pendingStarts_.push_back(&c);
  }
}

void Lifecycle::goDead(Component& c) {
  // A queued start stays queued; runPendingStarts drops it if the component is still dead by then.
  EngineAccess::live(c) = false;
  updaters_.remove(c, EngineAccess::updateSlot(c));
  lateUpdaters_.remove(c, EngineAccess::lateSlot(c));
  if (c.classBinding().collider) static_cast<Collider&>(c).markChanged();
  guardedHook("deactivation", c, [&] { c.onDeactivate(); });
}

void Lifecycle::runPendingStarts() {
  if (pendingStarts_.empty()) return;
  startsNow_.clear();
  startsNow_.swap(pendingStarts_);  // starts requested meanwhile wait for the next frame
  for (Component* c : startsNow_) {
    // Cleared even when the start is skipped, so the component can be queued again when it next
    // goes live.
    EngineAccess::startQueued(*c) = false;
    if (!EngineAccess::live(*c) || EngineAccess::started(*c) || c->object().destroyed()) continue;
    EngineAccess::started(*c) = true;
    guardedHook("start", *c, [c] { c->onStart(); });
  }
  startsNow_.clear();
}

void Lifecycle::runUpdates() {
  updaters_.compact(EngineAccess::updateSlot);
  lateUpdaters_.compact(EngineAccess::lateSlot);
  // Components that go live meanwhile are appended and wait for the next frame.
  const std::size_t n = updaters_.entries.size();
  // Walks by index because a hook may append and so reallocate the vector.
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updaters_.entries[i];
    if (c && EngineAccess::started(*c)) guardedHook("update", *c, [c] { c->onUpdate(); });
  }
}

void Lifecycle::runLateUpdates() {
  const std::size_t n = lateUpdaters_.entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = lateUpdaters_.entries[i];
    // A component that went live during the updates is already in this list, but is passed over
    // until its onStart has run.
    if (c && EngineAccess::started(*c)) guardedHook("late update", *c, [c] { c->onLateUpdate(); });
  }
}

void Lifecycle::forget(Component& c) {
  // The flag spares a linear search of the queue for components not waiting in it.
  if (EngineAccess::startQueued(c)) {
    std::erase(pendingStarts_, &c);
    EngineAccess::startQueued(c) = false;
  }
  updaters_.remove(c, EngineAccess::updateSlot(c));
  lateUpdaters_.remove(c, EngineAccess::lateSlot(c));
}

void Lifecycle::reserve(std::size_t components) {
  for (auto* list : {&pendingStarts_, &startsNow_, &updaters_.entries, &lateUpdaters_.entries})
    list->reserve(components);
}

void Lifecycle::clear() {
  pendingStarts_.clear();
  startsNow_.clear();
  updaters_ = {};
  lateUpdaters_ = {};
}

}  // namespace vel

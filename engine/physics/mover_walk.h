// The physics phase's walk over one mover class's components: the phase's own loop (a call per
// component through the binding's `move`) and the classes that walk their own list with the
// per-component work inlined (the binding's `moveAll`, e.g. the agents) share it.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/engine_access.h"
#include "platform/component.h"
#include "platform/object.h"

namespace vel::physics_detail {

// Its hooks run and its object is not marked for removal. In a running scene the component's
// own flag answers the first question at once (isActiveAndEnabled() is out of line).
[[gnu::always_inline]] inline bool live(const Component& c) {
  return (EngineAccess::live(const_cast<Component&>(c)) || c.isActiveAndEnabled()) &&
         !c.object().destroyed();
}

// Calls `move(T&)` for each live component of `list`, in order and by index: a mover may add
// components, which keeps the list valid but not its end. A mover reads the component, its
// object and the object's parent, three lines apart, each reached through the one before: in a
// large herd they are cache misses one after the other. So each is asked for ahead of use, the
// component `ahead.component` steps ahead, the object of one that has arrived `ahead.object`
// steps ahead and the parent of one whose object has `ahead.parent` steps ahead. Inlined early:
// GCC takes a call that only prefetches for one without effect and drops it.
struct LookAhead {
  std::size_t component, object, parent;
};
template <class T, class Move>
[[gnu::always_inline]] inline void forEachLive(const std::vector<Component*>& list, LookAhead ahead,
                                               Move&& move) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i + ahead.component < list.size()) {
      __builtin_prefetch(list[i + ahead.component]);
      __builtin_prefetch(&list[i + ahead.object]->object());
      __builtin_prefetch(list[i + ahead.parent]->object().parent());
    }
    Component& c = *list[i];
    if (live(c)) move(static_cast<T&>(c));
  }
}

}  // namespace vel::physics_detail

// Which components' hooks run. A component is live from its onActivate to its onDeactivate; the
// lifecycle keeps the starts still pending and, in the order components went live, the lists of
// those whose class has an every-frame or after-every-frame hook (no other component costs
// anything per frame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

class Component;

class Lifecycle {
 public:
  // Marks `c` live and runs its onActivate. `queueStart`: its onStart waits for the next
  // frame's phase 3 (false while a scene starts, which runs every start itself).
  void goLive(Component& c, bool queueStart);
  void goDead(Component& c);  // runs onDeactivate
  void runPendingStarts();    // phase 3
  void runUpdates();          // phase 5
  void runLateUpdates();      // phase 8
  // The component leaves the scene for good: no list refers to it any more.
  void forget(Component& c);
  void clear();
  // Room for this many live components, so that showing objects in play grows no list.
  void reserve(std::size_t components);

 private:
  // Entries of components that stopped are null until the list is compacted.
  struct HookList {
    std::vector<Component*> entries;
    std::size_t holes = 0;
    void add(Component& c, std::int32_t& slot);
    void remove(Component& c, std::int32_t& slot);
    void compact(std::int32_t& (*slot)(Component&));
  };
  std::vector<Component*> pendingStarts_;
  std::vector<Component*> startsNow_;  // reused each frame
  HookList updaters_;
  HookList lateUpdaters_;
};

}  // namespace vel

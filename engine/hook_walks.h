// The walks that show and hide subtrees, running hooks as they go. Showing runs onActivate in
// scene order over the subtree as it was when showing began (see the hook order in the engine
// contract), and hiding visits every object that left the hierarchy. Taking that order as a
// list first and then running the hooks would visit every object twice, and for a large herd
// the second visit waits on memory again: so a walk takes each object's children as it
// reaches the object and runs its hooks while the object is still at hand.
//
// That gives the same order as a list taken up front, because the structure a hook can change
// leaves the objects not yet visited as they were, but for one change: moving an object to
// another parent. Before any object moves, every walk in progress therefore takes the rest of
// its order as a list, as the structure still is (beforeMove). Created objects have no
// components until they are added, and adding one runs its hooks at once; hidden, shown,
// destroyed and disabled ones are checked when visited.
//
// A large walk waits on memory more than it works: past a few thousand objects it asks for
// the objects created just after the one it visits (scenes are built in scene order) and for
// each object's components before the caller goes through them.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace vel {

class GameObject;

class HookWalks {
  struct Pending;

 public:
  enum class Visit {
    ShownWithComponents,  // shown objects with components (a hidden or destroyed one's subtree
                          // is skipped)
    Everything,           // every object of the subtree
  };

  // One walk of `root`'s subtree, depth first, parents before children, in child order. A
  // hook may start another walk meanwhile; it ends before this one goes on.
  class Walk {
   public:
    Walk(HookWalks& walks, GameObject& root, Visit visit);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    // The next object to visit, or nullptr when there is none. Whether a shown one is still
    // shown and not destroyed is the caller's to check (a hook may have hidden it since).
    GameObject* next();

   private:
    HookWalks& walks_;
    Pending& pending_;  // this walk's entry in walks_.pending_ (a deque keeps it in place)
  };

  // An object is about to move to another parent: every walk in progress takes the rest of
  // its order now.
  void beforeMove();
  // Room for a walk over this many objects, so that showing objects in play grows no list.
  void reserve(std::size_t objects);

 private:
  // The objects still to visit, the next one last; each one's children are yet to be taken
  // unless `listed` (then the stack holds exactly the rest of the order).
  struct Pending {
    std::vector<GameObject*> stack;
    Visit visit = Visit::Everything;
    bool listed = false;
    std::size_t visited = 0;  // objects taken off the stack so far
  };
  Pending& enter(GameObject& root, Visit visit);  // a walk begins
  std::deque<Pending> pending_;                   // one per walk in progress, kept for reuse
  std::size_t depth_ = 0;                         // walks in progress
  std::vector<GameObject*> rest_;
};

}  // namespace vel

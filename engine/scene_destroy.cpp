// Destroying objects: marked at once (hooks stop, delayed calls and sequences are dropped),
// removed at the end of the frame. Removal costs the subtree, what refers to it and how far
// back in its lists it was made, never a pass over the whole scene.
#include <algorithm>

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "engine/physics/physics_world.h"
#include "platform/components/collider.h"

namespace vel {

namespace {
// Removes `x` from an ordered list, searching from the back: what is removed is mostly recent
// (copies, spawned objects), so this costs how recent it is rather than the list's length.
template <class T>
void eraseRecent(std::vector<T*>& list, T* x) {
  auto it = std::find(list.rbegin(), list.rend(), x);
  if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

void Engine::destroyObject(GameObject& o) {
  if (o.destroyed()) return;
  const SubtreeWalk all(walk_, o, false);
  if (isRunning(o) && o.activeInHierarchy()) {
    // Deactivation first, as for hiding, but without changing the object's own flag.
    for (std::size_t k = 0; k < all.size(); ++k) {
      GameObject* x = all[k];
      for (auto& c : EngineAccess::components(*x))
        if (EngineAccess::live(*c)) lifecycle_.goDead(*c);
      physics_->forgetObject(*x);
    }
  }
  for (std::size_t k = 0; k < all.size(); ++k) {
    GameObject* x = all[k];
    EngineAccess::destroyedFlag(*x) = true;
    scheduler_.stopSequencesOf(*x);
    for (auto& c : EngineAccess::components(*x)) scheduler_.dropCalls(*c);
  }
  destroyed_.push_back(&o);
}

void Engine::sweepDestroyed() {
  if (destroyed_.empty() || !scene_) return;
  // No hook runs while removing, so the list stays as it is (and keeps its room).
  std::size_t removed = 0;
  for (GameObject* o : destroyed_) {
    const SubtreeWalk all(walk_, *o, false);
    for (std::size_t k = 0; k < all.size(); ++k) {
      GameObject* x = all[k];
      // Bound fields that still point at a removed object or component become null, so no
      // script follows a reference to it.
      references_.clearTo(x);
      for (auto& c : EngineAccess::components(*x)) {
        Component* p = c.get();
        references_.clearTo(p);
        scheduler_.dropCalls(*p);
        scheduler_.stopSequencesOf(*p);
        if (auto* col = dynamic_cast<Collider*>(p)) physics_->forgetCollider(*col);
        auto it = scene_->byType_.find(&p->classBinding());
        if (it != scene_->byType_.end()) eraseRecent(it->second, p);
        lifecycle_.forget(*p);
      }
    }
    removed += all.size();
    GameObject* parent = o->parent();
    eraseRecent(parent ? EngineAccess::children(*parent) : scene_->roots, o);
  }
  destroyed_.clear();
  scene_->compactRemoved(removed);
}

void Scene::compactRemoved(std::size_t justRemoved) {
  removedInObjects_ += justRemoved;
  if (removedInObjects_ * 2 < objects_.size()) return;
  auto firstRemoved =
      std::stable_partition(objects_.begin(), objects_.end(),
                            [](const std::unique_ptr<GameObject>& x) { return !x->destroyed(); });
  std::move(firstRemoved, objects_.end(), std::back_inserter(removed_));
  objects_.erase(firstRemoved, objects_.end());
  removedInObjects_ = 0;
}

}  // namespace vel

// Scene objects, components and scenes: the parts of their behaviour that reach the engine.
#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace vel {

// ---- GameObject ----------------------------------------------------------------------------

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

// Runs the activation or deactivation hooks when being active in the hierarchy changed.
void GameObject::hierarchyStateChanged(bool wasActive) {
  if (scene_->building || destroyed_ || !Engine::hasCurrent()) return;
  const bool now = activeInHierarchy();
  if (!wasActive && now)
    Engine::current().objectActivated(*this);
  else if (wasActive && !now)
    Engine::current().objectDeactivated(*this);
}

void GameObject::setActive(bool active) {
  if (active_ == active) return;
  const bool was = activeInHierarchy();
  active_ = active;
  hierarchyStateChanged(was);
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

void GameObject::setParent(GameObject* parent) {
  if (parent == parent_) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) {
      logWarning(path() + ": cannot move an object under its own descendant");
      return;
    }
  // A subtree being shown takes the rest of its order as it stands before the move.
  if (!scene_->building && Engine::hasCurrent()) Engine::current().objectMoving();
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const bool was = activeInHierarchy();
  auto& from = parent_ ? parent_->children_ : scene_->roots;
  std::erase(from, this);
  parent_ = parent;
  (parent ? parent->children_ : scene_->roots).push_back(this);
  markPoseDirty();
  setPosition(worldPos);
  setRotation(worldRot);
  hierarchyStateChanged(was);
}

std::string GameObject::path() const {
  std::string p;
  for (const GameObject* o = this; o; o = o->parent_) p.insert(0, "/" + o->name_);
  return p;
}

void GameObject::markPoseDirty() {
  if (!poseDirty_) worldPoseChanged();
  poseDirty_ = true;
  markChildrenDirty();
}

void GameObject::markChildrenDirty() {
  if (childrenDirty_) return;  // saves touching every child of an object that moves each frame
  for (GameObject* c : children_)
    if (!c->poseDirty_) c->markPoseDirty();
  childrenDirty_ = true;
}

namespace {
bool unturnedAndUnscaled(const Quat& r, const Vec3& s) {
  return r.w == 1 && r.x == 0 && r.y == 0 && r.z == 0 && s.x == 1 && s.y == 1 && s.z == 1;
}

// A child's world position from its parent's (up to date) world pose. Most parents (level
// roots, target groups) only place their children: then the same values without the
// arithmetic that changes nothing.
Vec3 worldPositionUnder(const Vec3& pp, const Quat& pr, const Vec3& ps, bool plain,
                        const Vec3& local) {
  return plain ? pp + local : pp + pr.rotate(ps.mul(local));
}
Quat worldRotationUnder(const Quat& pr, bool plain, const Quat& local) {
  return plain ? local.normalized() : (pr * local).normalized();
}
}  // namespace

void GameObject::updatePose() const {
  if (!parent_) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  } else {
    const Vec3 pp = parent_->position();  // brings the parent up to date first
    const GameObject& p = *parent_;
    worldPosition_ =
        worldPositionUnder(pp, p.worldRotation_, p.worldScale_, p.plainPose_, localPosition_);
    worldRotation_ = worldRotationUnder(p.worldRotation_, p.plainPose_, localRotation_);
    worldScale_ = p.plainPose_ ? localScale_ : p.worldScale_.mul(localScale_);
    parent_->childrenDirty_ = false;
  }
  plainPose_ = unturnedAndUnscaled(worldRotation_, worldScale_);
  poseDirty_ = false;
}

// An up-to-date object under an up-to-date parent has no stale child marked as fresh by its
// parent (a parent's childrenDirty_ means every child is stale), so only the children need
// marking.
void GameObject::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  if (poseDirty_ || (parent_ != nullptr && parent_->poseDirty_)) {
    transformChanged();
    return;
  }
  if (parent_ == nullptr) {
    worldPosition_ = p;
  } else {
    const GameObject& q = *parent_;
    worldPosition_ =
        worldPositionUnder(q.worldPosition_, q.worldRotation_, q.worldScale_, q.plainPose_, p);
  }
  worldPoseChanged();
  markChildrenDirty();
}

void GameObject::setLocalRotation(Quat r) {
  localRotation_ = r.normalized();
  if (poseDirty_ || (parent_ != nullptr && parent_->poseDirty_)) {
    transformChanged();
    return;
  }
  worldRotation_ = parent_ == nullptr ? localRotation_
                                      : worldRotationUnder(parent_->worldRotation_,
                                                           parent_->plainPose_, localRotation_);
  plainPose_ = unturnedAndUnscaled(worldRotation_, worldScale_);
  worldPoseChanged();
  markChildrenDirty();
}

void GameObject::placeAt(Vec3 world) {
  if (!parent_) return setLocalPosition(world);
  const Vec3 pp = parent_->position();  // brings the parent up to date
  if (!parent_->plainPose_) return setPositionUnderTurned(world, pp);
  // No parent-space round trip: setLocalPosition(world - pp) under an up-to-date plain parent,
  // written out (the same arithmetic as setPosition's inline case).
  localPosition_ = world - pp;
  if (poseDirty_) return;  // stays stale; the next read computes it
  worldPosition_ = pp + localPosition_;
  movedInPlace();
}

void GameObject::movedInPlace() {
  worldPoseChanged();
  if (!childrenDirty_) markChildrenDirty();
}

void GameObject::setPositionUnderTurned(Vec3 world, Vec3 parentPosition) {
  Vec3 rel = parent_->rotation().inverse().rotate(world - parentPosition);
  const Vec3 s = parent_->lossyScale();
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  setLocalPosition({safeDiv(rel.x, s.x), safeDiv(rel.y, s.y), safeDiv(rel.z, s.z)});
}

void GameObject::setRotation(Quat world) {
  setLocalRotation(parent_ ? parent_->rotation().inverse() * world : world);
}

void GameObject::lookAt(Vec3 target) {
  Vec3 dir = target - position();
  if (dir.length() < 1e-6f) return;
  setRotation(Quat::lookRotation(dir, {0, 1, 0}));
}

Component* GameObject::get(std::string_view typeName) const {
  for (const auto& c : components_)
    if (c->classBinding().typeName == typeName) return c.get();
  return nullptr;
}

Component& GameObject::add(std::unique_ptr<Component> c) {
  Component& ref = *c;
  EngineAccess::setOwner(ref, this);
  components_.push_back(std::move(c));
  if (Engine::hasCurrent()) Engine::current().componentAdded(ref);
  return ref;
}

// ---- Component -----------------------------------------------------------------------------

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (object_->scene().building || object_->destroyed() || !Engine::hasCurrent()) return;
  Engine::current().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  // In a running scene the engine keeps `live_` exactly in step with the structure.
  if (live_ || !object_->scene().building) return live_;
  return EngineAccess::shouldBeLive(*this);
}

void Component::invokeAfter(std::string_view operation, float seconds) {
  Engine& e = Engine::current();
  e.scheduler().requestCall(*this, operation, e.scaledTime() + (seconds > 0 ? seconds : 0),
                            e.frameCount());
}

int Component::pendingCalls(std::string_view operation) const {
  return Engine::current().scheduler().pending(*this, operation);
}

void Component::startSequence(Sequence sequence) {
  Sequence::Handle h = sequence.release();
  if (!h) return;
  if (!object_->activeInHierarchy() || object_->destroyed()) {
    logWarning(classBinding().typeName + " on " + object_->path() +
               ": a sequence cannot start on an object that is not shown");
    h.destroy();
    return;
  }
  h.promise().resumeAt = Engine::current().scaledTime();
  h.resume();
  // It may have hidden its own object before its first wait: then it stops for good.
  if (!h.done() && (!object_->activeInHierarchy() || object_->destroyed())) {
    h.destroy();
    return;
  }
  Engine::current().scheduler().adopt(*this, h);
}

bool Component::startSequence(std::string_view name) {
  const SequenceInfo* s = classBinding().sequence(name);
  if (!s) {
    logWarning(classBinding().typeName + " on " + object_->path() + ": no sequence \"" +
               std::string(name) + "\"");
    return false;
  }
  startSequence(s->start(*this));
  return true;
}

bool Component::callByName(std::string_view operation, const Arg& arg) {
  const OperationInfo* op = classBinding().operation(operation);
  if (!op) {
    logWarning(classBinding().typeName + " on " + object_->path() + ": no operation \"" +
               std::string(operation) + "\"");
    return false;
  }
  return callOperation(*this, *op, arg);
}

// ---- Scene ---------------------------------------------------------------------------------

GameObject& Scene::create(std::string_view name, GameObject* parent) {
  objects_.push_back(EngineAccess::newObject(*this));
  GameObject& o = *objects_.back();
  o.setName(name);
  EngineAccess::parent(o) = parent;
  (parent ? EngineAccess::children(*parent) : roots).push_back(&o);
  // A new active object has no components yet, so there is nothing to activate.
  return o;
}

const std::vector<Component*>& Scene::componentsOf(const ClassBinding& type) const {
  static const std::vector<Component*> none;
  auto it = byType_.find(&type);
  return it == byType_.end() ? none : it->second;
}

GameObject* Scene::findPath(std::string_view path) const {
  if (path.empty() || path.front() != '/') return nullptr;
  const std::vector<GameObject*>* level = &roots;
  GameObject* found = nullptr;
  std::size_t pos = 1;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(pos, end - pos);
    found = nullptr;
    for (GameObject* o : *level)
      if (!o->destroyed() && o->name() == part) {
        found = o;
        break;
      }
    if (!found) return nullptr;
    level = &found->children();
    pos = end + 1;
  }
  return found;
}

namespace {
void walk(GameObject& o, const std::function<void(GameObject&)>& fn) {
  fn(o);
  // Copy: `fn` may add children.
  std::vector<GameObject*> kids = o.children();
  for (GameObject* c : kids) walk(*c, fn);
}
}  // namespace

void Scene::forEachObject(const std::function<void(GameObject&)>& fn) const {
  std::vector<GameObject*> top = roots;
  for (GameObject* r : top) walk(*r, fn);
}

void collectSubtree(GameObject& root, std::vector<GameObject*>& out, bool shownOnly) {
  if (shownOnly && (!root.activeSelf() || root.destroyed())) return;
  out.push_back(&root);
  for (GameObject* c : root.children()) collectSubtree(*c, out, shownOnly);
}

// ---- helpers -------------------------------------------------------------------------------

GameObject* childAt(GameObject* from, std::initializer_list<int> path) {
  // The steps walked, as "/1/0", built only for a warning (the walk itself runs every frame).
  auto steps = [&path](std::size_t n) {
    std::string s;
    for (int i : path) {
      if (n-- == 0) break;
      s += "/" + std::to_string(i);
    }
    return s;
  };
  if (!from) {
    logWarning("missing object: cannot follow child path " + steps(path.size()));
    return nullptr;
  }
  GameObject* o = from;
  std::size_t walked = 0;
  for (int i : path) {
    GameObject* next = i >= 0 ? o->child(static_cast<std::size_t>(i)) : nullptr;
    ++walked;
    if (!next) {
      logWarning(from->path() + ": no child at " + steps(walked) + " (" + o->path() + " has " +
                 std::to_string(o->childCount()) + " children)");
      return nullptr;
    }
    o = next;
  }
  return o;
}

}  // namespace vel

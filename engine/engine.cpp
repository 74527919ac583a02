#include "engine/engine.h"

#include <algorithm>
#include <exception>

#include "engine/engine_access.h"
#include "engine/physics/physics_world.h"
#include "engine/profile/profile_stores.h"
#include "engine/scene_files/scene_loader.h"
#include "platform/clock.h"
#include "platform/components/animation_events.h"
#include "platform/components/collider.h"

namespace vel {

namespace {

Engine* g_current = nullptr;

std::string describe(const Component& c) {
  return c.classBinding().typeName + " on " + c.object().path();
}

// Runs one hook; an exception becomes one error line and goes no further.
template <class Fn>
void guardedHook(const char* where, const Component& c, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log(describe(c) + ": " + where + " failed: " + e.what(), LogLevel::Error);
  } catch (...) {
    log(describe(c) + ": " + where + " failed", LogLevel::Error);
  }
}

// Objects of a subtree, depth first, parents before children, skipping hidden subtrees.
void collectShown(GameObject& o, std::vector<GameObject*>& out) {
  if (!o.activeSelf() || o.destroyed()) return;
  out.push_back(&o);
  for (GameObject* c : o.children()) collectShown(*c, out);
}

void collectAll(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (GameObject* c : o.children()) collectAll(*c, out);
}

// A subtree's objects, appended to the engine's reused walk stack and taken off again when
// done, so that showing and hiding allocate nothing once the stack has grown. A walk started
// by a hook meanwhile stacks above and is gone before this one goes on.
class SubtreeWalk {
 public:
  SubtreeWalk(std::vector<GameObject*>& stack, GameObject& root, bool shownOnly)
      : stack_(stack), base_(stack.size()) {
    shownOnly ? collectShown(root, stack) : collectAll(root, stack);
    end_ = stack.size();
  }
  SubtreeWalk(const SubtreeWalk&) = delete;
  SubtreeWalk& operator=(const SubtreeWalk&) = delete;
  ~SubtreeWalk() { stack_.resize(base_); }
  std::size_t size() const { return end_ - base_; }
  GameObject* operator[](std::size_t i) const { return stack_[base_ + i]; }

 private:
  std::vector<GameObject*>& stack_;
  std::size_t base_, end_;
};

}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      physics_(std::make_unique<PhysicsWorld>()),
      profile_(std::make_unique<MemoryProfileStore>()),
      ads_(std::make_unique<RecordingAds>()),
      analytics_(std::make_unique<RecordingAnalytics>()),
      links_(std::make_unique<RecordingLinks>()),
      application_(std::make_unique<RecordingApplication>()),
      input_(std::make_unique<StateInput>()),
      rng_(config_.seed),
      clock_(config_.step) {
  config_.step = clock_.step();
  systems_.push_back(std::make_unique<PhysicsSystem>());
  previous_ = g_current;
  g_current = this;
  if (config_.wallClockStart != 0) setWallClock(config_.wallClockStart);
  if (!config_.scenesDir.empty()) {
    std::string error;
    if (!catalog_.read(config_.scenesDir, error)) logWarning(error);
    auto settingsFile = config_.scenesDir / "settings.json";
    settings_ = loadSettings(settingsFile);
  }
}

Engine::~Engine() {
  unloadScene();
  scheduler_.clear();
  if (auto* c = dynamic_cast<CommittingProfileStore*>(profile_.get())) c->commit();
  g_current = previous_;
}

Engine& Engine::current() {
  return *g_current;
}
bool Engine::hasCurrent() {
  return g_current != nullptr;
}

void Engine::setProfile(std::unique_ptr<ProfileStore> store) {
  if (store) profile_ = std::move(store);
}

namespace {
template <class Recorder, class Service>
void install(std::unique_ptr<Service>& slot, std::unique_ptr<Service> service) {
  slot = service ? std::move(service) : std::make_unique<Recorder>();
}
}  // namespace

void Engine::setAds(std::unique_ptr<Ads> a) {
  install<RecordingAds>(ads_, std::move(a));
}
void Engine::setAnalytics(std::unique_ptr<Analytics> a) {
  install<RecordingAnalytics>(analytics_, std::move(a));
}
void Engine::setLinks(std::unique_ptr<Links> l) {
  install<RecordingLinks>(links_, std::move(l));
}
void Engine::setApplication(std::unique_ptr<Application> a) {
  install<RecordingApplication>(application_, std::move(a));
}
void Engine::setInput(std::unique_ptr<InputService> i) {
  install<StateInput>(input_, std::move(i));
}

void Engine::addSystem(std::unique_ptr<EngineSystem> system) {
  if (system) systems_.push_back(std::move(system));
}

// Motion, then the contacts that ended and began, delivered by the engine.
void PhysicsSystem::run(Engine& engine) {
  engine.deliverContacts(engine.physics().step(*engine.scene(), engine.deltaTime()));
}

// ---- random and wall clock -------------------------------------------------------------------

std::int32_t Engine::randomRange(std::int32_t lo, std::int32_t hi) {
  if (hi <= lo) return lo;
  // Rejection sampling keeps every value equally likely and is the same on every platform.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  std::uint64_t r;
  do {
    r = rng_();
  } while (r >= limit);
  return static_cast<std::int32_t>(static_cast<std::int64_t>(lo) +
                                   static_cast<std::int64_t>(r % span));
}

// ---- scenes --------------------------------------------------------------------------------

std::unique_ptr<Scene> Engine::newScene(std::string name) {
  auto s = std::make_unique<Scene>();
  s->name = std::move(name);
  s->buildIndex = catalog_.indexOf(s->name);
  s->building = true;
  return s;
}

bool Engine::loadSceneNow(const std::string& name, std::string& error) {
  const int index = catalog_.indexOf(name);
  if (index < 0) {
    error = "no scene named \"" + name + "\" in " + (catalog_.directory / "index.json").string();
    return false;
  }
  std::vector<std::string> errors;
  auto scene =
      loadSceneFile(*this, catalog_.directory / catalog_.files[static_cast<std::size_t>(index)],
                    name, index, errors);
  if (!scene) {
    error.clear();
    for (const auto& e : errors) error += (error.empty() ? "" : "\n") + e;
    if (error.empty()) error = "scene \"" + name + "\" could not be loaded";
    return false;
  }
  startScene(std::move(scene));
  return true;
}

void Engine::startScene(std::unique_ptr<Scene> scene) {
  unloadScene();
  scene_ = std::move(scene);
  scene_->building = false;
  // Room for every component and object of the scene in the lists that play fills, so that
  // showing objects later in play does not grow them.
  std::size_t components = 0;
  for (const auto& [type, list] : scene_->byType_) components += list.size();
  for (auto* list : {&updaters_, &lateUpdaters_, &pendingStarts_, &startsNow_})
    list->reserve(components);
  walk_.reserve(scene_->objects_.size());
  // Activation for every enabled component of every shown object, in scene order...
  std::vector<GameObject*> order;
  for (GameObject* r : scene_->roots) collectShown(*r, order);
  loading_ = true;
  for (GameObject* o : order) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    auto& comps = EngineAccess::components(*o);
    for (std::size_t i = 0; i < comps.size(); ++i) {
      Component& c = *comps[i];
      if (c.enabled() && !EngineAccess::live(c)) goLive(c);
    }
  }
  loading_ = false;
  // ...then start for the same set in the same order, all before the first frame.
  std::vector<Component*> starts;
  for (GameObject* o : order)
    for (auto& c : EngineAccess::components(*o)) starts.push_back(c.get());
  for (Component* c : starts) {
    if (!EngineAccess::live(*c) || EngineAccess::started(*c)) continue;
    EngineAccess::started(*c) = true;
    guardedHook("start", *c, [&] { c->onStart(); });
  }
  commitProfile();
}

void Engine::unloadScene() {
  if (!scene_) return;
  std::vector<GameObject*> order;
  for (GameObject* r : scene_->roots) collectShown(*r, order);
  for (GameObject* o : order)
    for (auto& c : EngineAccess::components(*o))
      if (EngineAccess::live(*c)) goDead(*c);
  scheduler_.clear();
  physics_->clear();
  pendingStarts_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  updateHoles_ = lateHoles_ = 0;
  destroyed_.clear();
  scene_.reset();
  commitProfile();
  // Between frames: the profile's log is copied into its file here, never in a frame's commit.
  if (auto* c = dynamic_cast<CommittingProfileStore*>(profile_.get())) c->checkpoint();
}

void Engine::requestLoad(std::string name) {
  hasRequest_ = true;
  requestedName_ = std::move(name);
}

void Engine::requestLoadIndex(int buildIndex) {
  if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= catalog_.names.size()) {
    logWarning("no scene with build index " + std::to_string(buildIndex));
    return;
  }
  requestLoad(catalog_.names[static_cast<std::size_t>(buildIndex)]);
}

void Engine::applyRequestedLoad() {
  if (!hasRequest_) return;
  hasRequest_ = false;
  std::string error;
  if (!loadSceneNow(requestedName_, error)) log("scene load failed: " + error, LogLevel::Error);
}

// ---- frame ---------------------------------------------------------------------------------

void Engine::frame() {
  step();
  clock_.setInterpolation(1);
  present();
}

int Engine::advance(double realSeconds) {
  const int steps = clock_.accumulate(realSeconds);
  for (int i = 0; i < steps; ++i) step();
  present();
  return steps;
}

void Engine::setStep(double step) {
  clock_.setStep(step);
  config_.step = clock_.step();
}

void Engine::runSystems(SystemPhase phase) {
  for (const auto& s : systems_)
    if (s->phase() == phase) s->run(*this);
}

void Engine::step() {
  // (1) time.
  clock_.tick();
  // (2) input: the bot and other input systems act, then the devices are latched for the frame.
  runSystems(SystemPhase::Input);
  input_->poll();
  if (!scene_) return;

  // (3) pending starts.
  runPendingStarts();
  // (4) physics.
  runSystems(SystemPhase::Physics);
  // (5) every-frame hooks.
  compact(updaters_, updateHoles_, EngineAccess::updateSlot);
  compact(lateUpdaters_, lateHoles_, EngineAccess::lateSlot);
  const std::size_t n = updaters_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    if (c && EngineAccess::started(*c)) guardedHook("update", *c, [c] { c->onUpdate(); });
  }
  // (6) delayed calls; (7) sequences.
  scheduler_.runDueCalls(scaledTime());
  scheduler_.runDueSequences(scaledTime());
  // (8) after-every-frame hooks.
  const std::size_t m = lateUpdaters_.size();
  for (std::size_t i = 0; i < m; ++i) {
    Component* c = lateUpdaters_[i];
    if (c && EngineAccess::started(*c)) guardedHook("late update", *c, [c] { c->onLateUpdate(); });
  }
  // (9) animation events.
  const float dt = deltaTime();
  const auto& events = scene_->componentsOf(AnimationEvents::bindings());
  for (std::size_t i = 0; i < events.size(); ++i) {
    auto* a = static_cast<AnimationEvents*>(events[i]);
    if (EngineAccess::live(*a)) guardedHook("animation events", *a, [&] { a->advance(dt); });
  }
  // (10) end of frame.
  scheduler_.destroyStopped();
  sweepDestroyed();
  commitProfile();
  applyRequestedLoad();
}

// (11) audio and rendering, once per displayed frame.
void Engine::present() {
  runSystems(SystemPhase::Present);
}

void Engine::runFrames(std::uint64_t n) {
  for (std::uint64_t i = 0; i < n; ++i) frame();
}

void Engine::commitProfile() {
  if (auto* c = dynamic_cast<CommittingProfileStore*>(profile_.get())) c->commit();
}

void Engine::runPendingStarts() {
  if (pendingStarts_.empty()) return;
  // Swapped with a reused list, so that both keep their room.
  std::vector<Component*>& now = startsNow_;
  now.clear();
  now.swap(pendingStarts_);
  for (Component* c : now) {
    EngineAccess::startQueued(*c) = false;
    if (!EngineAccess::live(*c) || EngineAccess::started(*c) || c->object().destroyed()) continue;
    EngineAccess::started(*c) = true;
    guardedHook("start", *c, [c] { c->onStart(); });
  }
}

void Engine::compact(std::vector<Component*>& list, std::size_t& holes,
                     std::int32_t& (*slot)(Component&)) {
  if (holes == 0 || holes * 2 < list.size()) return;
  std::size_t w = 0;
  for (std::size_t r = 0; r < list.size(); ++r) {
    if (!list[r]) continue;
    slot(*list[r]) = static_cast<std::int32_t>(w);
    list[w++] = list[r];
  }
  list.resize(w);
  holes = 0;
}

namespace {
void enlist(std::vector<Component*>& list, Component& c, std::int32_t& slot) {
  slot = static_cast<std::int32_t>(list.size());
  list.push_back(&c);
}
void unlist(std::vector<Component*>& list, std::size_t& holes, Component& c, std::int32_t& slot) {
  if (slot >= 0 && static_cast<std::size_t>(slot) < list.size() &&
      list[static_cast<std::size_t>(slot)] == &c) {
    list[static_cast<std::size_t>(slot)] = nullptr;
    ++holes;
  }
  slot = -1;
}
}  // namespace

// ---- activation ----------------------------------------------------------------------------

void Engine::goLive(Component& c) {
  EngineAccess::live(c) = true;
  if (c.classBinding().updates) enlist(updaters_, c, EngineAccess::updateSlot(c));
  if (c.classBinding().lateUpdates) enlist(lateUpdaters_, c, EngineAccess::lateSlot(c));
  guardedHook("activation", c, [&] { c.onActivate(); });
  if (!loading_ && !EngineAccess::started(c) && !EngineAccess::startQueued(c) &&
      EngineAccess::live(c)) {
    EngineAccess::startQueued(c) = true;
    pendingStarts_.push_back(&c);
  }
}

void Engine::goDead(Component& c) {
  EngineAccess::live(c) = false;
  unlist(updaters_, updateHoles_, c, EngineAccess::updateSlot(c));
  unlist(lateUpdaters_, lateHoles_, c, EngineAccess::lateSlot(c));
  guardedHook("deactivation", c, [&] { c.onDeactivate(); });
}

bool Engine::isRunning(const GameObject& o) const {
  return scene_ && &o.scene() == scene_.get() && !scene_->building;
}

void Engine::objectActivated(GameObject& o) {
  if (!isRunning(o)) return;
  const SubtreeWalk order(walk_, o, true);
  for (std::size_t k = 0; k < order.size(); ++k) {
    GameObject* x = order[k];
    if (x->destroyed() || !x->activeInHierarchy()) continue;  // a hook hid it meanwhile
    auto& comps = EngineAccess::components(*x);
    for (std::size_t i = 0; i < comps.size(); ++i) {
      Component& c = *comps[i];
      if (c.enabled() && !EngineAccess::live(c) && x->activeInHierarchy()) goLive(c);
    }
  }
}

void Engine::objectDeactivated(GameObject& o) {
  if (!isRunning(o)) return;
  // Every object of the subtree that was shown is leaving the hierarchy now.
  const SubtreeWalk order(walk_, o, false);
  for (std::size_t k = 0; k < order.size(); ++k) {
    GameObject* x = order[k];
    for (auto& c : EngineAccess::components(*x))
      if (EngineAccess::live(*c) && !EngineAccess::shouldBeLive(*c)) goDead(*c);
    scheduler_.stopSequencesOf(*x);
    physics_->forgetObject(*x);
  }
}

void Engine::componentAdded(Component& c) {
  Scene& s = c.object().scene();
  s.byType_[&c.classBinding()].push_back(&c);
  if (!isRunning(c.object()) || c.object().destroyed()) return;
  if (c.enabled() && c.object().activeInHierarchy()) goLive(c);
}

void Engine::componentEnabledChanged(Component& c) {
  if (!isRunning(c.object())) return;
  const bool should = EngineAccess::shouldBeLive(c);
  if (should && !EngineAccess::live(c)) {
    goLive(c);
  } else if (!should && EngineAccess::live(c)) {
    goDead(c);
    if (auto* col = dynamic_cast<Collider*>(&c)) physics_->forgetCollider(*col);
  }
}

// ---- destruction and copies ----------------------------------------------------------------

void Engine::destroyObject(GameObject& o) {
  if (o.destroyed()) return;
  if (isRunning(o) && o.activeInHierarchy()) {
    // Deactivation first, as for hiding, but without changing the object's own flag.
    const SubtreeWalk order(walk_, o, false);
    for (std::size_t k = 0; k < order.size(); ++k) {
      GameObject* x = order[k];
      for (auto& c : EngineAccess::components(*x))
        if (EngineAccess::live(*c)) goDead(*c);
      physics_->forgetObject(*x);
    }
  }
  const SubtreeWalk all(walk_, o, false);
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
  std::vector<GameObject*> roots;
  roots.swap(destroyed_);
  for (GameObject* o : roots) {
    std::vector<GameObject*> all;
    collectAll(*o, all);
    for (GameObject* x : all) {
      for (auto& c : EngineAccess::components(*x)) {
        Component* p = c.get();
        scheduler_.dropCalls(*p);
        scheduler_.stopSequencesOf(*p);
        if (auto* col = dynamic_cast<Collider*>(p)) physics_->forgetCollider(*col);
        auto it = scene_->byType_.find(&p->classBinding());
        if (it != scene_->byType_.end()) std::erase(it->second, p);
        std::erase(pendingStarts_, p);
        unlist(updaters_, updateHoles_, *p, EngineAccess::updateSlot(*p));
        unlist(lateUpdaters_, lateHoles_, *p, EngineAccess::lateSlot(*p));
      }
    }
    GameObject* parent = o->parent();
    std::erase(parent ? EngineAccess::children(*parent) : scene_->roots, o);
  }
  clearReferencesToDestroyed();
  std::erase_if(scene_->objects_,
                [](const std::unique_ptr<GameObject>& x) { return x->destroyed(); });
}

// Bound fields that still point at a removed object or component become null, so no script
// ever follows a reference into freed memory.
void Engine::clearReferencesToDestroyed() {
  auto gone = [](const Value& v) {
    if (auto* o = std::get_if<GameObject*>(&v)) return *o != nullptr && (*o)->destroyed();
    if (auto* c = std::get_if<Component*>(&v)) return *c != nullptr && (*c)->object().destroyed();
    return false;
  };
  for (const auto& obj : scene_->objects_) {
    if (obj->destroyed()) continue;
    for (auto& c : EngineAccess::components(*obj)) {
      for (const FieldInfo& f : c->classBinding().fields) {
        if (f.kind != ValueKind::Object && f.kind != ValueKind::ComponentRef) continue;
        const std::size_t n = fieldSize(*c, f);
        for (std::size_t i = 0; i < n; ++i) {
          Value v;
          if (!readField(*c, f, i, v) || !gone(v)) continue;
          if (f.kind == ValueKind::Object)
            writeField(*c, f, i, Value{static_cast<GameObject*>(nullptr)});
          else
            writeField(*c, f, i, Value{static_cast<Component*>(nullptr)});
        }
      }
    }
  }
}

GameObject& Engine::copyObject(const GameObject& original, Vec3 pos, Quat rot, GameObject* parent) {
  Scene& s = *scene_;
  // Build the copy hidden, so no hook runs before every field is in place.
  std::vector<std::pair<const GameObject*, GameObject*>> map;
  std::function<GameObject&(const GameObject&, GameObject*)> build =
      [&](const GameObject& from, GameObject* under) -> GameObject& {
    GameObject& to = s.create(from.name(), under);
    EngineAccess::activeFlag(to) = from.activeSelf();
    to.setTag(from.tag());
    to.setLayer(from.layer());
    to.setLocalPosition(from.localPosition());
    to.setLocalRotation(from.localRotation());
    to.setLocalScale(from.localScale());
    map.emplace_back(&from, &to);
    for (const auto& c : from.components()) {
      const ClassBinding& b = c->classBinding();
      if (!b.create) {
        logWarning(from.path() + ": " + b.typeName + " cannot be copied");
        continue;
      }
      auto made = b.create();
      EngineAccess::enabledFlag(*made) = c->enabled();
      EngineAccess::setOwner(*made, &to);
      s.byType_[&made->classBinding()].push_back(made.get());
      EngineAccess::components(to).push_back(std::move(made));
    }
    for (GameObject* child : from.children())
      if (!child->destroyed()) build(*child, &to);
    return to;
  };
  GameObject& root = build(original, nullptr);
  EngineAccess::activeFlag(root) = false;

  auto remapObject = [&](GameObject* o) -> GameObject* {
    for (auto& [from, to] : map)
      if (from == o) return to;
    return o;
  };
  auto remapComponent = [&](Component* c) -> Component* {
    if (!c) return c;
    for (auto& [from, to] : map) {
      if (from != &c->object()) continue;
      const auto& fc = from->components();
      for (std::size_t i = 0; i < fc.size(); ++i)
        if (fc[i].get() == c && i < to->components().size()) return to->components()[i].get();
    }
    return c;
  };
  for (auto& [from, to] : map) {
    const auto& fc = from->components();
    const auto& tc = to->components();
    for (std::size_t i = 0, j = 0; i < fc.size() && j < tc.size(); ++i) {
      if (!fc[i]->classBinding().create) continue;
      Component& a = *fc[i];
      Component& b = *tc[j++];
      for (const FieldInfo& f : a.classBinding().fields) {
        const std::size_t n = fieldSize(a, f);
        if (f.isArray) resizeField(b, f, n);
        for (std::size_t k = 0; k < n; ++k) {
          Value v;
          if (!readField(a, f, k, v)) continue;
          if (auto* o = std::get_if<GameObject*>(&v)) v = remapObject(*o);
          if (auto* c = std::get_if<Component*>(&v)) v = remapComponent(*c);
          writeField(b, f, k, v);
        }
      }
    }
  }
  if (parent) root.setParent(parent);
  root.setPosition(pos);
  root.setRotation(rot);
  root.setActive(original.activeSelf());
  return root;
}

// ---- hook delivery -------------------------------------------------------------------------

// Exits first, so that an object leaving one trigger and entering another in the same step
// ends up knowing the new one. A hook may disable a collider or hide an object; the contacts of
// those end silently, so each side is delivered only while both colliders are live.
void Engine::deliverContacts(const ContactChanges& changes) {
  auto live = [](const Collider& c) { return c.isActiveAndEnabled() && !c.object().destroyed(); };
  auto deliver = [&](const std::vector<ContactChange>& list, bool enter) {
    for (const ContactChange& k : list) {
      if (!live(*k.a) || !live(*k.b)) continue;
      enter ? deliverTriggerEnter(k.a->object(), *k.b) : deliverTriggerExit(k.a->object(), *k.b);
      if (!live(*k.a) || !live(*k.b)) continue;
      enter ? deliverTriggerEnter(k.b->object(), *k.a) : deliverTriggerExit(k.b->object(), *k.a);
    }
  };
  deliver(changes.exits, false);
  deliver(changes.enters, true);
}

void Engine::deliverTriggerEnter(GameObject& object, Collider& other) {
  auto& comps = EngineAccess::components(object);
  for (std::size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (EngineAccess::live(*c)) guardedHook("trigger entry", *c, [&] { c->onTriggerEnter(other); });
  }
}

void Engine::deliverTriggerExit(GameObject& object, Collider& other) {
  auto& comps = EngineAccess::components(object);
  for (std::size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (EngineAccess::live(*c)) guardedHook("trigger exit", *c, [&] { c->onTriggerExit(other); });
  }
}

void Engine::guarded(const char* where, const Component& c, const std::function<void()>& fn) {
  guardedHook(where, c, fn);
}

}  // namespace vel

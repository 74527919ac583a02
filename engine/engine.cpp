#include "engine/engine.h"

#include <algorithm>
#include <exception>

#include "engine/engine_access.h"
#include "engine/hook_guard.h"
#include "engine/physics/physics_world.h"
#include "engine/profile/profile_stores.h"
#include "engine/scene_files/scene_loader.h"
#include "platform/clock.h"
#include "platform/components/animation_events.h"
#include "platform/components/collider.h"

namespace vel {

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
  previous_ = current_;
  current_ = this;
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
  current_ = previous_;
}

void Engine::setProfile(std::unique_ptr<ProfileStore> store) {
  if (store) profile_ = std::move(store);
  reserveDeclaredKeys(*profile_);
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
  auto scene = newScene(name);
  if (!loadSceneFile(registry_, *scene, catalog_.directory,
                     catalog_.directory / catalog_.files[static_cast<std::size_t>(index)],
                     errors)) {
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
  reserveDeclaredKeys(*profile_);
  // Room for every component and object of the scene in the lists that play fills.
  std::size_t components = 0;
  for (const auto& [type, list] : scene_->byType_) components += list.size();
  lifecycle_.reserve(components);
  walk_.reserve(scene_->objects_.size());
  hookWalks_.reserve(scene_->objects_.size());
  // Activation for every enabled component of every shown object, in scene order...
  for (const auto& o : scene_->objects_)
    for (auto& c : EngineAccess::components(*o)) references_.noteAll(*c);
  std::vector<GameObject*> order;
  for (GameObject* r : scene_->roots) collectSubtree(*r, order, true);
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
  // Those not started yet note their references again when they first go live.
  std::vector<Component*> later;
  for (const auto& o : scene_->objects_)
    for (auto& c : EngineAccess::components(*o))
      if (!EngineAccess::started(*c)) later.push_back(c.get());
  references_.reserveRenotes(later);
  commitProfile();
}

void Engine::unloadScene() {
  if (!scene_) return;
  std::vector<GameObject*> order;
  for (GameObject* r : scene_->roots) collectSubtree(*r, order, true);
  for (GameObject* o : order)
    for (auto& c : EngineAccess::components(*o))
      if (EngineAccess::live(*c)) lifecycle_.goDead(*c);
  scheduler_.clear();
  physics_->clear();
  lifecycle_.clear();
  references_.clear();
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
  if (loadSceneNow(requestedName_, error)) {
    failedLoad_.clear();
    return;
  }
  failedLoad_ = "scene \"" + requestedName_ + "\" cannot be loaded: " + error;
  log("scene load failed: " + error, LogLevel::Error);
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
  lifecycle_.runPendingStarts();
  // (4) physics.
  runSystems(SystemPhase::Physics);
  // (5) every-frame hooks.
  lifecycle_.runUpdates();
  // (6) delayed calls; (7) sequences.
  scheduler_.runDueCalls(scaledTime(), frameCount());
  scheduler_.runDueSequences(scaledTime());
  // (8) after-every-frame hooks.
  lifecycle_.runLateUpdates();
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

bool Engine::profileSaved() const {
  const auto* c = dynamic_cast<const CommittingProfileStore*>(profile_.get());
  return c == nullptr || c->saved();
}

bool Engine::saveProfile() {
  commitProfile();
  return profileSaved();
}

// ---- activation ----------------------------------------------------------------------------

// The first time a component goes live, the references it holds are noted (code may have set
// them directly since it was added).
void Engine::goLive(Component& c) {
  // Once: a component shown and hidden again before it starts would note each field again.
  if (!loading_ && !EngineAccess::started(c) && !EngineAccess::referencesNoted(c)) {
    EngineAccess::referencesNoted(c) = true;
    references_.noteAll(c);
  }
  lifecycle_.goLive(c, !loading_);
}

bool Engine::isRunning(const GameObject& o) const {
  return scene_ && &o.scene() == scene_.get() && !scene_->building;
}

void Engine::objectActivated(GameObject& o) {
  ++showingsAndMoves_;
  if (!isRunning(o)) return;
  HookWalks::Walk order(hookWalks_, o, HookWalks::Visit::ShownWithComponents);
  // Every object of the walk is shown until a hook hides something: only then does each one
  // need the walk up its parents.
  const std::uint64_t hidings = hidings_;
  auto shown = [&](GameObject& x) { return hidings_ == hidings || x.activeInHierarchy(); };
  while (GameObject* x = order.next()) {
    if (x->destroyed() || !shown(*x)) continue;  // a hook hid it meanwhile
    auto& comps = EngineAccess::components(*x);
    for (std::size_t i = 0; i < comps.size(); ++i) {
      Component& c = *comps[i];
      if (c.enabled() && !EngineAccess::live(c) && shown(*x)) goLive(c);
    }
  }
}

void Engine::objectMoving() {
  ++showingsAndMoves_;
  hookWalks_.beforeMove();
}

void Engine::objectDeactivated(GameObject& o) {
  ++hidings_;
  if (!isRunning(o)) return;
  // Every object of the subtree that was shown is leaving the hierarchy now: their sequences
  // and trigger contacts end, each in one pass however large the subtree.
  scheduler_.stopSequencesUnder(o);
  physics_->forgetObject(o);
  // Until a hook shows or moves something, every live component of the subtree is leaving.
  const std::uint64_t showingsAndMoves = showingsAndMoves_;
  auto leaving = [&](const Component& c) {
    return showingsAndMoves_ == showingsAndMoves || !EngineAccess::shouldBeLive(c);
  };
  HookWalks::Walk order(hookWalks_, o, HookWalks::Visit::Everything);
  while (GameObject* x = order.next()) {
    auto& comps = EngineAccess::components(*x);
    for (std::size_t i = 0; i < comps.size(); ++i) {
      Component& c = *comps[i];
      if (EngineAccess::live(c) && leaving(c)) lifecycle_.goDead(c);
    }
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
    lifecycle_.goDead(c);
    if (auto* col = dynamic_cast<Collider*>(&c)) physics_->forgetCollider(*col);
  }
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

// The engine: owns the running scene, the frame loop, time, the scheduler, physics, the
// services and the profile store. One engine is current at a time; the platform functions
// (time, log, scene, services) act on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/log_record.h"
#include "engine/registry.h"
#include "engine/scene_catalog.h"
#include "engine/scheduler.h"
#include "engine/services/recording_services.h"
#include "platform/object.h"
#include "platform/profile.h"

namespace vel {

class PhysicsWorld;
struct ContactChanges;

// A loaded scene: owns every object; roots in order.
class Scene {
 public:
  std::string name;
  int buildIndex = -1;
  std::vector<GameObject*> roots;

  // Creates an object under `parent` (nullptr: root). While the scene is being built no hook
  // runs; afterwards a created object that is active gets its hooks as a newly shown one.
  GameObject& create(std::string_view name, GameObject* parent);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // Every component of exactly this class (shown or hidden, not destroyed), in creation order.
  const std::vector<Component*>& componentsOf(const ClassBinding& type) const;
  // Every class that has had a component in this scene, with its components as above.
  const std::unordered_map<const ClassBinding*, std::vector<Component*>>& componentsByClass()
      const {
    return byType_;
  }
  GameObject* findPath(std::string_view path) const;
  // Calls `fn` for every object depth first, parents before children, in child order.
  void forEachObject(const std::function<void(GameObject&)>& fn) const;
  bool building = true;

 private:
  friend struct EngineAccess;
  friend class Engine;
  std::vector<std::unique_ptr<GameObject>> objects_;
  mutable std::unordered_map<const ClassBinding*, std::vector<Component*>> byType_;
};

struct EngineConfig {
  double step = 1.0 / 60.0;  // fixed step of headless runs, seconds
  std::uint32_t seed = 1;
  std::filesystem::path scenesDir;   // holds index.json and the scene files
  std::uint64_t wallClockStart = 0;  // ticks; 0: the system's local time, advancing with it
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the platform functions act on (the most recently constructed live one).
  static Engine& current();
  static bool hasCurrent();

  const EngineConfig& config() const { return config_; }
  ComponentRegistry& registry() { return registry_; }
  LogRecord& logRecord() { return log_; }
  Scheduler& scheduler() { return scheduler_; }
  PhysicsWorld& physics() { return *physics_; }
  const SceneCatalog& catalog() const { return catalog_; }
  void setCatalog(SceneCatalog c) { catalog_ = std::move(c); }

  // Services (recording implementations, steerable by tests).
  void setProfile(std::unique_ptr<ProfileStore> store);
  ProfileStore& profileStore() { return *profile_; }
  RecordingAds& adsService() { return ads_; }
  RecordingAnalytics& analyticsService() { return *analytics_; }
  void setAnalytics(std::unique_ptr<RecordingAnalytics> a) { analytics_ = std::move(a); }
  RecordingLinks& linksService() { return *links_; }
  void setLinks(std::unique_ptr<RecordingLinks> l) { links_ = std::move(l); }
  RecordingApplication& applicationService() { return application_; }
  StateInput& inputState() { return input_; }
  Settings& settingsValues() { return settings_; }

  // Random source and wall clock.
  void seed(std::uint32_t s) { rng_.seed(s); }
  std::int32_t randomRange(std::int32_t lo, std::int32_t hi);
  std::uint64_t wallClockTicks() const;
  void setWallClock(std::uint64_t ticks);  // fixes the clock at `ticks` (it no longer advances)
  void advanceWallClock(double seconds);

  // Scenes. loadSceneNow builds the named scene from its file and runs the activation and
  // start hooks before returning; on a loader error the old scene stays and `error` says why.
  bool loadSceneNow(const std::string& name, std::string& error);
  // Installs a scene built elsewhere (tests) and runs its hooks.
  void startScene(std::unique_ptr<Scene> scene);
  void requestLoad(std::string name);
  void requestLoadIndex(int buildIndex);
  Scene* scene() { return scene_.get(); }
  // A builder for scenes made in code (tests): a scene with this name, not yet started.
  std::unique_ptr<Scene> newScene(std::string name);

  // Frames. One frame advances time by one fixed step (times the time scale).
  void frame();
  void runFrames(std::uint64_t n);
  // Called after each frame's end phase and before render (the window draws here).
  std::function<void()> onFrameEnd;

  // Time.
  double scaledTime() const { return scaledTime_; }
  double unscaledTime() const { return unscaledTime_; }
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return static_cast<float>(config_.step); }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s > 0 ? s : 0; }
  void setStep(double step) { config_.step = step; }
  std::uint64_t frameCount() const { return frameCount_; }

  // Hook delivery with the contract's guarantees (no exception crosses a hook).
  void deliverContacts(const ContactChanges& changes);
  void deliverTriggerEnter(GameObject& object, Collider& other);
  void deliverTriggerExit(GameObject& object, Collider& other);
  // Runs `fn` and turns an exception into one error line naming `where`.
  void guarded(const char* where, const Component& c, const std::function<void()>& fn);

  // Internal: called by GameObject/Component when state changes.
  void objectActivated(GameObject& o);    // o became active in the hierarchy
  void objectDeactivated(GameObject& o);  // o left the hierarchy
  void componentAdded(Component& c);
  void componentEnabledChanged(Component& c);
  void destroyObject(GameObject& o);
  GameObject& copyObject(const GameObject& original, Vec3 pos, Quat rot, GameObject* parent);

 private:
  void goLive(Component& c);
  void goDead(Component& c);
  bool isRunning(const GameObject& o) const;  // in the started current scene
  void runPendingStarts();
  static void compact(std::vector<Component*>& list, std::size_t& holes,
                      std::int32_t& (*slot)(Component&));
  void sweepDestroyed();
  void clearReferencesToDestroyed();
  void unloadScene();
  void applyRequestedLoad();
  void commitProfile();

  EngineConfig config_;
  ComponentRegistry registry_;
  LogRecord log_;
  Scheduler scheduler_;
  std::unique_ptr<PhysicsWorld> physics_;
  SceneCatalog catalog_;
  std::unique_ptr<Scene> scene_;
  std::vector<Component*> pendingStarts_;
  std::vector<GameObject*> destroyed_;
  // Live components whose class has an every-frame (after-every-frame) hook, in the order they
  // went live; entries of components that stopped are null until the list is compacted.
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  std::size_t updateHoles_ = 0;
  std::size_t lateHoles_ = 0;
  bool loading_ = false;

  std::unique_ptr<ProfileStore> profile_;
  RecordingAds ads_;
  std::unique_ptr<RecordingAnalytics> analytics_;
  std::unique_ptr<RecordingLinks> links_;
  RecordingApplication application_;
  StateInput input_;
  Settings settings_;

  std::mt19937 rng_;
  std::uint64_t wallClockFixed_ = 0;
  bool wallClockIsFixed_ = false;
  double wallClockOffset_ = 0;

  double scaledTime_ = 0;
  double unscaledTime_ = 0;
  // Time is the start of the current run of equal steps plus a count of those steps.
  double segmentStart_ = 0;
  double segmentDelta_ = 0;
  std::uint64_t segmentFrames_ = 0;
  double unscaledStart_ = 0;
  double unscaledStep_ = 0;
  std::uint64_t unscaledFrames_ = 0;
  float deltaTime_ = 0;
  float timeScale_ = 1;
  std::uint64_t frameCount_ = 0;

  bool hasRequest_ = false;
  std::string requestedName_;
  int requestedIndex_ = -1;
  Engine* previous_ = nullptr;
};

}  // namespace vel

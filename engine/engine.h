// The engine: owns the running scene, the frame loop, time, the scheduler, physics, the
// services and the profile store. One engine is current at a time; the platform functions
// (time, log, scene, services) act on it.
#pragma once

#include <cassert>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_system.h"
#include "engine/frame_clock.h"
#include "engine/hook_walks.h"
#include "engine/lifecycle.h"
#include "engine/log_record.h"
#include "engine/physics/view_obstacles.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/scene_catalog.h"
#include "engine/scene_references.h"
#include "engine/scheduler.h"
#include "engine/services/recording_services.h"
#include "engine/settings/player_settings.h"
#include "engine/wall_clock.h"
#include "platform/object.h"
#include "platform/profile.h"

namespace vel {

class PhysicsWorld;
struct ContactChanges;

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
  static Engine& current() { return *current_; }
  static bool hasCurrent() { return current_ != nullptr; }

  const EngineConfig& config() const { return config_; }
  ComponentRegistry& registry() { return registry_; }
  LogRecord& logRecord() { return log_; }
  Scheduler& scheduler() { return scheduler_; }
  PhysicsWorld& physics() { return *physics_; }
  // The ground and the land's trees and rocks, which the orbit camera keeps out of.
  ViewObstacles& viewObstacles() { return viewObstacles_; }
  SceneReferences& references() { return references_; }
  const SceneCatalog& catalog() const { return catalog_; }
  void setCatalog(SceneCatalog c) { catalog_ = std::move(c); }

  // Services, each held as its interface. Every one starts as its recorder (headless runs,
  // tests, the scenario runner); the window installs real devices with the setters. A null
  // argument puts the recorder back.
  void setProfile(std::unique_ptr<ProfileStore> store);
  ProfileStore& profileStore() { return *profile_; }
  // Whether every change to the profile has reached its file (CommittingProfileStore::saved).
  bool profileSaved() const;
  // Commits the profile's pending writes now, then tells profileSaved(): what every command
  // checks before it reports success.
  bool saveProfile();
  Ads& ads() { return *ads_; }
  void setAds(std::unique_ptr<Ads> a);
  Analytics& analytics() { return *analytics_; }
  void setAnalytics(std::unique_ptr<Analytics> a);
  Links& links() { return *links_; }
  void setLinks(std::unique_ptr<Links> l);
  Application& application() { return *application_; }
  void setApplication(std::unique_ptr<Application> a);
  InputService& input() { return *input_; }
  void setInput(std::unique_ptr<InputService> i);
  Settings& settingsValues() { return settings_; }
  // The player's window settings as the settings panel shows and changes them; the window
  // loads them from its file and applies each change (engine/settings/player_settings.h).
  PlayerSettingsState& playerSettings() { return playerSettings_; }

  // The installed recorders, for the tests and the scenario runner that steer them. Asking
  // for one after a real service replaced it is a programmer error (asserted); it then gets a
  // detached recorder that nothing reads.
  RecordingAds& adsService() { return recorder<RecordingAds>(ads_); }
  RecordingAnalytics& analyticsService() { return recorder<RecordingAnalytics>(analytics_); }
  RecordingLinks& linksService() { return recorder<RecordingLinks>(links_); }
  RecordingApplication& applicationService() {
    return recorder<RecordingApplication>(application_);
  }
  StateInput& inputState() { return recorder<StateInput>(input_); }

  // Engine systems, run in their phases in this order (engine/engine_system.h). A new engine
  // holds the physics system; the app appends audio, rendering and the bot.
  void addSystem(std::unique_ptr<EngineSystem> system);
  const std::vector<std::unique_ptr<EngineSystem>>& systems() const { return systems_; }

  // Random source and wall clock.
  void seed(std::uint32_t s) { rng_.seed(s); }
  std::int32_t randomRange(std::int32_t lo, std::int32_t hi);
  std::uint64_t wallClockTicks() const { return wallClock_.ticks(); }
  void setWallClock(std::uint64_t ticks) { wallClock_.set(ticks); }  // stops it at `ticks`
  void advanceWallClock(double seconds) { wallClock_.advance(seconds); }

  // Scenes. loadSceneNow builds the named scene from its file and runs the activation and
  // start hooks before returning; on a loader error the old scene stays and `error` says why.
  bool loadSceneNow(const std::string& name, std::string& error);
  // Installs a scene built elsewhere (tests) and runs its hooks.
  void startScene(std::unique_ptr<Scene> scene);
  void requestLoad(std::string name);
  void requestLoadIndex(int buildIndex);
  // Why the last requested load failed (the scene that stays is the one before it); empty
  // once a later load succeeds.
  const std::string& failedLoad() const { return failedLoad_; }
  Scene* scene() { return scene_.get(); }
  // A builder for scenes made in code (tests): a scene with this name, not yet started.
  std::unique_ptr<Scene> newScene(std::string name);

  // Frames. `frame()` is one fixed step (phases 1 to 10) and one present (phase 11): headless
  // runs and `--frames`. A window calls `advance(realSeconds)` once per displayed frame: it runs
  // the steps that real time made due (several or none) and presents once, with
  // `interpolation()` telling how far real time has run into the next step.
  void frame();
  void runFrames(std::uint64_t n);
  int advance(double realSeconds);
  void step();     // phases 1 to 10
  void present();  // phase 11
  // In [0, 1]: draw previous pose + (current - previous) x interpolation. 1 after `frame()`.
  double interpolation() const { return clock_.interpolation(); }

  // Time.
  const FrameClock& clock() const { return clock_; }
  double scaledTime() const { return clock_.scaledTime(); }
  double unscaledTime() const { return clock_.unscaledTime(); }
  float deltaTime() const { return clock_.deltaTime(); }
  float unscaledDeltaTime() const { return clock_.unscaledDeltaTime(); }
  float timeScale() const { return clock_.timeScale(); }
  void setTimeScale(float s) { clock_.setTimeScale(s); }
  void setStep(double step);
  std::uint64_t frameCount() const { return clock_.frameCount(); }

  // Hook delivery with the contract's guarantees (no exception crosses a hook).
  void deliverContacts(const ContactChanges& changes);
  void deliverTriggerEnter(GameObject& object, Collider& other);
  void deliverTriggerExit(GameObject& object, Collider& other);
  // Runs `fn` and turns an exception into one error line naming `where`.
  void guarded(const char* where, const Component& c, const std::function<void()>& fn);

  // The scene functions `scene::destroy` and `scene::copy` (scene_destroy.cpp, scene_copy.cpp).
  void destroyObject(GameObject& o);
  GameObject& copyObject(const GameObject& original, Vec3 pos, Quat rot, GameObject* parent);

 private:
  // Objects and components report their changes of state; the engine runs the hooks.
  friend class GameObject;
  friend class Component;
  void objectActivated(GameObject& o);    // o became active in the hierarchy
  void objectDeactivated(GameObject& o);  // o left the hierarchy
  void objectMoving();                    // an object is about to move to another parent
  void componentAdded(Component& c);
  void componentEnabledChanged(Component& c);

  void runSystems(SystemPhase phase);
  void goLive(Component& c);
  bool isRunning(const GameObject& o) const;  // in the started current scene
  void sweepDestroyed();
  void unloadScene();
  void applyRequestedLoad();
  void commitProfile();

  EngineConfig config_;
  ComponentRegistry registry_;
  LogRecord log_;
  Scheduler scheduler_;
  std::unique_ptr<PhysicsWorld> physics_;
  ViewObstacles viewObstacles_;
  SceneCatalog catalog_;
  std::unique_ptr<Scene> scene_;
  Lifecycle lifecycle_;
  SceneReferences references_;
  HookWalks hookWalks_;                 // the subtrees being shown or hidden
  std::vector<GameObject*> walk_;       // the objects of the subtrees being destroyed
  std::vector<GameObject*> destroyed_;  // roots of the subtrees destroyed this frame
  bool loading_ = false;
  std::uint64_t hidings_ = 0;  // objects that left the hierarchy so far (showing checks it)
  std::uint64_t showingsAndMoves_ = 0;  // objects shown or moved so far (hiding checks it)

  template <class R, class S>
  static R& recorder(const std::unique_ptr<S>& installed);

  std::unique_ptr<ProfileStore> profile_;
  std::unique_ptr<Ads> ads_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<Links> links_;
  std::unique_ptr<Application> application_;
  std::unique_ptr<InputService> input_;
  Settings settings_;
  PlayerSettingsState playerSettings_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;

  std::mt19937 rng_;
  WallClock wallClock_;
  FrameClock clock_;

  bool hasRequest_ = false;
  std::string requestedName_;
  std::string failedLoad_;
  Engine* previous_ = nullptr;
  inline static Engine* current_ = nullptr;  // read on every log line and platform call
};

template <class R, class S>
R& Engine::recorder(const std::unique_ptr<S>& installed) {
  if (auto* r = dynamic_cast<R*>(installed.get())) return *r;
  assert(false && "a recorder was asked for after a real service replaced it");
  static R detached;
  return detached;
}

}  // namespace vel

/*
 * Fills an engine recipe from the session options, has composeEngine build the engine, then
 * listens to its log for error lines. The game's profile store is wrapped so that reads and writes
 * pass straight through while commits that follow a write are counted. The count lives in a shared
 * integer: the wrapper raises it and the session reads it. The listener is set after the engine is
 * composed, so it hears nothing logged during the set-up.
 */
#include "app/autoplay/session.h"

#include "app/compose_engine.h"
#include "engine/profile/profile_stores.h"
#include "engine/registry.h"

namespace vel::autoplay {

namespace {

// The game's store, counting the commits that wrote something (the monkey checks the stored
// file after each of them).
class WatchedStore : public CommittingProfileStore {
 public:
  WatchedStore(std::unique_ptr<CommittingProfileStore> base, std::shared_ptr<std::uint64_t> n)
      : base_(std::move(base)), commits_(std::move(n)) {}
  std::int32_t getInt(std::string_view key, std::int32_t fallback) override {
    return base_->getInt(key, fallback);
  }
  float getFloat(std::string_view key, float fallback) override {
    return base_->getFloat(key, fallback);
  }
  std::string getString(std::string_view key, std::string_view fallback) override {
    return base_->getString(key, fallback);
  }
  void setInt(std::string_view key, std::int32_t value) override {
    dirty_ = true;
    base_->setInt(key, value);
  }
  void setFloat(std::string_view key, float value) override {
    dirty_ = true;
    base_->setFloat(key, value);
  }
  void setString(std::string_view key, std::string_view value) override {
    dirty_ = true;
    base_->setString(key, value);
  }
  bool hasKey(std::string_view key) override { return base_->hasKey(key); }
  void deleteKey(std::string_view key) override {
    dirty_ = true;
    base_->deleteKey(key);
  }
  void commit() override {
    base_->commit();
    // Counted after the base store's commit returns, and once per batch: two writes, a commit and
    // a second commit add 1, not 2. Writing a value equal to the stored one or deleting an absent
    // key still counts.
    if (dirty_) ++*commits_;
    dirty_ = false;
  }
  bool saved() const override { return base_->saved(); }

 private:
  std::unique_ptr<CommittingProfileStore> base_;
  std::shared_ptr<std::uint64_t> commits_;
  bool dirty_ = false;
};

}  // namespace

std::unique_ptr<Session> Session::open(const SessionOptions& options, std::string& error) {
  auto s = std::make_unique<Session>();
  app::EngineRecipe recipe;
  recipe.scenesDir = options.scenesDir;
  recipe.seed = options.seed;
  recipe.wallClock = app::fixedWallClock();
  recipe.profileFile = s->profileFile_ = options.profilePath;
  // The lambda holds its own share of the counter. Session members are destroyed in reverse order,
  // so commits_ goes before engine_, and the store inside the engine still has a live count.
  recipe.wrapProfile = [commits = s->commits_](std::unique_ptr<CommittingProfileStore> store) {
    return std::make_unique<WatchedStore>(std::move(store), commits);
  };
  recipe.adsAlwaysReady = true;
  if (!options.quiet) {
    recipe.log.to = options.logFile.empty() ? app::LogSink::To::Terminal : app::LogSink::To::File;
    recipe.log.level = options.logFile.empty() ? LogLevel::Warning : LogLevel::Info;
    recipe.log.file = options.logFile;
  }
  s->engine_ = app::composeEngine(std::move(recipe), error);
  if (!s->engine_) return nullptr;
  Engine& e = *s->engine_;
  // A plain pointer will do: the session is on the heap, and returning the unique_ptr moves the
  // pointer, not the object.
  Session* self = s.get();
  e.logRecord().listener = [self](std::string_view line, LogLevel level) {
    if (level != LogLevel::Error) return;
    if (self->errors_++ == 0) self->firstError_ = std::string(line);
  };
  return s;
}

bool Session::hasComponent(std::string_view type) const {
  return engine_->registry().find(type) != nullptr;
}

}  // namespace vel::autoplay

// The player's store, except that "Tutorial" reads 1 until the game writes it: a run that
// goes straight into a level plays it as after the tutorial, and the player's profile keeps
// the tutorial to come. (Headless play wraps its store the same way.)
#pragma once

#include <memory>
#include <string_view>

#include "engine/profile/profile_stores.h"
#include "game/profile/profile_keys.h"

namespace vel::app {

class PastTutorialProfile : public CommittingProfileStore {
 public:
  explicit PastTutorialProfile(std::unique_ptr<CommittingProfileStore> base)
      : base_(std::move(base)) {}
  std::int32_t getInt(std::string_view key, std::int32_t fallback) override {
    return overridden(key) ? 1 : base_->getInt(key, fallback);
  }
  float getFloat(std::string_view key, float fallback) override {
    return base_->getFloat(key, fallback);
  }
  std::string getString(std::string_view key, std::string_view fallback) override {
    return base_->getString(key, fallback);
  }
  void setInt(std::string_view key, std::int32_t value) override {
    release(key);
    base_->setInt(key, value);
  }
  void setFloat(std::string_view key, float value) override {
    release(key);
    base_->setFloat(key, value);
  }
  void setString(std::string_view key, std::string_view value) override {
    release(key);
    base_->setString(key, value);
  }
  bool hasKey(std::string_view key) override { return overridden(key) || base_->hasKey(key); }
  void deleteKey(std::string_view key) override {
    release(key);
    base_->deleteKey(key);
  }
  void commit() override { base_->commit(); }

 private:
  bool overridden(std::string_view key) const { return !released_ && key == keys::Tutorial.name; }
  void release(std::string_view key) {
    if (key == keys::Tutorial.name) released_ = true;
  }
  std::unique_ptr<CommittingProfileStore> base_;
  bool released_ = false;
};

}  // namespace vel::app

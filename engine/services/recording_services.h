// Engine implementations of the platform services: they behave plausibly and record every
// call, so tests and the scenario runner can see and steer them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/engine_services.h"
#include "engine/services/system_opener.h"

namespace vel {

enum class AdKind { Banner, Interstitial, Rewarded, MediumRectangle, AppOpen };

class RecordingAds : public Ads {
 public:
  struct Request {
    std::string_view call;  // "initialize", "showTopBanner", "hideBanner", ... (for good)
    std::uint64_t frame;
  };
  RecordingAds();
  void initialize() override;
  void showTopBanner() override;
  void hideBanner() override;
  bool interstitialReady() override;
  void showInterstitial() override;
  bool rewardedReady() override;
  void showRewarded(std::function<void(bool watched)> closed) override;
  void showTopMediumRectangle() override;
  void hideMediumRectangle() override;
  bool appOpenReady() override;
  void showAppOpen() override;

  // Test controls.
  void setReady(AdKind kind, bool ready);
  void setRewardedWatched(bool watched) { rewardedWatched_ = watched; }
  // Rewarded videos report their outcome at once (true) or when completePendingRewarded()
  // is called (false), the way a real video closes some frames later.
  void setRewardedReportsAtOnce(bool atOnce) { rewardedAtOnce_ = atOnce; }
  void completePendingRewarded();

  bool bannerShown() const { return bannerShown_; }
  bool mediumRectangleShown() const { return mrecShown_; }
  int shownCount(AdKind kind) const;
  const std::vector<Request>& requests() const { return requests_; }
  std::size_t requestCount() const { return requests_.size(); }

 private:
  void record(std::string_view call);
  static constexpr std::size_t kKinds = 5;
  // By AdKind; the banner and the medium rectangle are always ready.
  std::array<bool, kKinds> ready_{true, true, true, true, true};
  std::array<int, kKinds> shown_{};
  bool bannerShown_ = false;
  bool mrecShown_ = false;
  bool rewardedWatched_ = true;
  bool rewardedAtOnce_ = true;
  std::vector<std::function<void(bool)>> pendingRewarded_;
  std::vector<Request> requests_;
};

class RecordingAnalytics : public Analytics {
 public:
  struct Entry {
    bool progression;       // false: a named event
    Progression status;     // progression only
    std::string_view name;  // kept by the recorder for its whole life
  };
  // `jsonLines`: where each entry is appended as one JSON line (empty: nowhere).
  explicit RecordingAnalytics(std::filesystem::path jsonLines = {});
  RecordingAnalytics(const RecordingAnalytics&) = delete;
  RecordingAnalytics& operator=(const RecordingAnalytics&) = delete;
  void initialize() override;
  void record(Progression status, std::string_view name) override;
  void record(std::string_view name) override;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  void append(const Entry& e);
  std::string_view keep(std::string_view name);
  std::filesystem::path path_;
  std::vector<Entry> entries_;
  // The names' characters, in chunks that never move: a chunk is added when one is full.
  std::vector<std::string> names_;
  std::string line_;          // the JSON line being written, reused
  bool writeFailed_ = false;  // the file's write failure is reported once
};

class RecordingLinks : public Links {
 public:
  // `openForReal`: hand allowed addresses to the system's opener (the window build only).
  explicit RecordingLinks(bool openForReal = false) : openForReal_(openForReal) {}
  bool openStorePage(std::string_view appId) override;
  bool openStoreSearch(std::string_view publisher) override;
  bool openWebPage(std::string_view url) override;
  // Every address the game asked to open, in order, the refused ones included.
  const std::vector<std::string>& asked() const { return asked_; }
  // The addresses that were opened: those asked for, allowed and handed to the opener.
  const std::vector<std::string>& opened() const { return opened_; }
  // Whether an address may be opened: http, https or the store scheme only.
  static bool allowed(std::string_view url);
  // Collects the system openers that have ended (the window, each frame).
  void poll() { opener_.reap(); }
  std::size_t openersRunning() const { return opener_.running(); }

 private:
  bool open(std::string url);
  bool openForReal_;
  std::vector<std::string> asked_;
  std::vector<std::string> opened_;
  SystemOpener opener_;
};

class RecordingApplication : public Application {
 public:
  void quit() override { quitRequested_ = true; }
  void setQualityLevel(int index, bool applyExpensive) override;
  int qualityLevel() override { return quality_; }
  void setMasterVolume(float volume) override;
  float masterVolume() override { return masterVolume_; }
  bool quitRequested() const { return quitRequested_; }
  bool lastApplyExpensive() const { return applyExpensive_; }

 private:
  bool quitRequested_ = false;
  int quality_ = 1;
  bool applyExpensive_ = false;
  float masterVolume_ = 1;
};

// Input set by tests, the scenario runner and the bot: what is set between frames is latched
// by the next frame's input phase, as a device's state would be.
class StateInput : public InputService {
 public:
  void poll() override;
  float axis(std::string_view name) override;
  bool key(std::string_view name) override;
  void setAxis(std::string_view name, float value) { axes_[std::string(name)] = value; }
  void setKey(std::string_view name, bool down) { keys_[std::string(name)] = down; }

 private:
  std::map<std::string, float, std::less<>> axes_;  // as set
  std::map<std::string, bool, std::less<>> keys_;
  std::map<std::string, float, std::less<>> frameAxes_;  // as latched for the frame
  std::map<std::string, bool, std::less<>> frameKeys_;
};

// Reads the settings file (JSON: storeId, publisherName, otherTitleId, privacyPolicyUrl).
// A missing or broken file gives empty settings and a warning naming the file.
Settings loadSettings(const std::filesystem::path& file);

}  // namespace vel

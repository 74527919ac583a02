// Platform services without scene objects. Each accessor returns the running game's
// implementation; an absent service is a do-nothing implementation, never null.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vel {

class Ads {
 public:
  virtual ~Ads() = default;
  virtual void initialize() = 0;
  virtual void showTopBanner() = 0;
  virtual void hideBanner() = 0;
  virtual bool interstitialReady() = 0;
  virtual void showInterstitial() = 0;
  virtual bool rewardedReady() = 0;
  // Shows a rewarded video; `closed` is told whether it was watched to the end.
  virtual void showRewarded(std::function<void(bool watched)> closed) = 0;
  virtual void showTopMediumRectangle() = 0;
  virtual void hideMediumRectangle() = 0;
  virtual bool appOpenReady() = 0;
  virtual void showAppOpen() = 0;
};

enum class Progression { Start, Complete, Fail };

class ProgressionAnalytics {
 public:
  virtual ~ProgressionAnalytics() = default;
  virtual void initialize() = 0;
  virtual void record(Progression status, std::string_view name) = 0;
};

class EventAnalytics {
 public:
  virtual ~EventAnalytics() = default;
  virtual void record(std::string_view name) = 0;
};

// Outbound links. Only http, https and store addresses are ever opened. Each returns whether
// the address went to something that opens it; a refused address, or one the system has no
// application for (a store address on a desktop), gives false and one log line.
class Links {
 public:
  virtual ~Links() = default;
  virtual bool openStorePage(std::string_view appId) = 0;
  virtual bool openStoreSearch(std::string_view publisher) = 0;
  virtual bool openWebPage(std::string_view url) = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual void quit() = 0;
  // Graphics quality level; `applyExpensive` also applies changes that stall a frame.
  virtual void setQualityLevel(int index, bool applyExpensive) = 0;
  virtual int qualityLevel() = 0;
  // The level of every sound, 0 (muted) to 1; the mixer applies it with the next frame.
  virtual void setMasterVolume(float volume) = 0;
  virtual float masterVolume() = 0;
};

// Input axes ("Horizontal", "Vertical", "Mouse X", "Mouse Y"), -1..1, and keys held down.
class Input {
 public:
  virtual ~Input() = default;
  virtual float axis(std::string_view name) = 0;
  virtual bool key(std::string_view name) = 0;
};

// The settings beyond the scene data, read from the game's settings file.
struct Settings {
  std::string storeId;        // this game's store identifier
  std::string publisherName;  // the publisher's name in the store
  std::string otherTitleId;   // another title's store identifier
  std::string privacyPolicyUrl;
};

Ads& ads();
ProgressionAnalytics& progressionAnalytics();
EventAnalytics& eventAnalytics();
Links& links();
Application& application();
Input& input();
const Settings& settings();

}  // namespace vel

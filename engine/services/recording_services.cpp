#include "engine/services/recording_services.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/engine.h"
#include "engine/files/data_files.h"
#include "engine/services/system_opener.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/utf8.h"

namespace vel {

// ---- Ads -----------------------------------------------------------------------------------

namespace {
// Room for the records of a long session, so that recording allocates nothing in play (past
// it, the lists double).
constexpr std::size_t kRecords = 4096;
constexpr std::size_t kNameChunk = 64 * 1024;

std::size_t kindIndex(AdKind kind) {
  return static_cast<std::size_t>(kind);
}
}  // namespace

RecordingAds::RecordingAds() {
  requests_.reserve(kRecords);
}

void RecordingAds::record(std::string_view call) {
  // The service may outlive or precede an engine in tests; then there is no frame to name.
  requests_.push_back({call, Engine::hasCurrent() ? time::frameCount() : 0});
}

void RecordingAds::initialize() {
  record("initialize");
}

void RecordingAds::showTopBanner() {
  record("showTopBanner");
  bannerShown_ = true;
  ++shown_[kindIndex(AdKind::Banner)];
}

void RecordingAds::hideBanner() {
  record("hideBanner");
  bannerShown_ = false;
}

bool RecordingAds::interstitialReady() {
  record("interstitialReady");
  return ready_[kindIndex(AdKind::Interstitial)];
}

void RecordingAds::showInterstitial() {
  record("showInterstitial");
  if (ready_[kindIndex(AdKind::Interstitial)]) ++shown_[kindIndex(AdKind::Interstitial)];
}

bool RecordingAds::rewardedReady() {
  record("rewardedReady");
  return ready_[kindIndex(AdKind::Rewarded)];
}

void RecordingAds::showRewarded(std::function<void(bool watched)> closed) {
  record("showRewarded");
  if (!ready_[kindIndex(AdKind::Rewarded)]) return;
  ++shown_[kindIndex(AdKind::Rewarded)];
  if (!rewardedAtOnce_) {
    pendingRewarded_.push_back(std::move(closed));
    return;
  }
  if (closed) closed(rewardedWatched_);
}

void RecordingAds::completePendingRewarded() {
  // A handler may show another video; that one waits for the next completion.
  std::vector<std::function<void(bool)>> pending;
  pending.swap(pendingRewarded_);
  for (auto& closed : pending)
    if (closed) closed(rewardedWatched_);
}

void RecordingAds::showTopMediumRectangle() {
  record("showTopMediumRectangle");
  mrecShown_ = true;
  ++shown_[kindIndex(AdKind::MediumRectangle)];
}

void RecordingAds::hideMediumRectangle() {
  record("hideMediumRectangle");
  mrecShown_ = false;
}

bool RecordingAds::appOpenReady() {
  record("appOpenReady");
  return ready_[kindIndex(AdKind::AppOpen)];
}

void RecordingAds::showAppOpen() {
  record("showAppOpen");
  if (ready_[kindIndex(AdKind::AppOpen)]) ++shown_[kindIndex(AdKind::AppOpen)];
}

void RecordingAds::setReady(AdKind kind, bool ready) {
  ready_[kindIndex(kind)] = ready;
}

int RecordingAds::shownCount(AdKind kind) const {
  return shown_[kindIndex(kind)];
}

// ---- Analytics -----------------------------------------------------------------------------

RecordingAnalytics::RecordingAnalytics(std::filesystem::path jsonLines)
    : path_(std::move(jsonLines)) {
  entries_.reserve(kRecords);
  names_.reserve(64);
  line_.reserve(512);
}

std::string_view RecordingAnalytics::keep(std::string_view name) {
  if (names_.empty() || names_.back().capacity() - names_.back().size() < name.size()) {
    names_.emplace_back();
    names_.back().reserve(std::max(kNameChunk, name.size()));
  }
  std::string& chunk = names_.back();
  const std::size_t at = chunk.size();
  chunk.append(name);  // within the capacity: the chunk's characters stay where they are
  return std::string_view(chunk).substr(at);
}

// Recording needs no set-up: each entry opens the file on its own.
void RecordingAnalytics::initialize() {}

void RecordingAnalytics::record(Progression status, std::string_view name) {
  entries_.push_back({true, status, keep(name)});
  append(entries_.back());
}

void RecordingAnalytics::record(std::string_view name) {
  entries_.push_back({false, Progression::Start, keep(name)});
  append(entries_.back());
}

namespace {

const char* statusName(Progression p) {
  switch (p) {
    case Progression::Start:
      return "start";
    case Progression::Complete:
      return "complete";
    case Progression::Fail:
      return "fail";
  }
  return "start";
}

// Appends `text` as the inside of a JSON string: quotes, backslashes and control characters
// escaped, other characters as they are. Names are game texts: a byte that is not part of a
// valid UTF-8 sequence is replaced by U+FFFD (one per maximal invalid part) rather than
// written or thrown over.
void appendJsonText(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::size_t i = 0;
  while (i < text.size()) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u < 0x80) {
      switch (u) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
          } else {
            out += static_cast<char>(u);
          }
      }
      ++i;
      continue;
    }
    const utf8::Decoded d = utf8::decode(text, i);
    if (d.valid)
      out.append(text.substr(i, d.length));
    else
      out += kReplacement;
    i += d.length;
  }
}

}  // namespace

void RecordingAnalytics::append(const Entry& e) {
  if (path_.empty()) return;
  line_.assign(R"({"kind":")");
  line_ += e.progression ? "progression" : "event";
  if (e.progression) {
    line_ += R"(","status":")";
    line_ += statusName(e.status);
  }
  line_ += R"(","name":")";
  appendJsonText(line_, e.name);
  line_ += "\"}\n";

  std::string why;
  if (!files::appendToFile(path_, line_, why) && !writeFailed_) {
    writeFailed_ = true;
    logWarning("analytics: events are not written to " + path_.string() + ": " + why);
  }
}

// ---- Links ---------------------------------------------------------------------------------

namespace {

// Percent-encodes everything but the unreserved characters, so a value cannot add query
// parameters or end the address.
std::string percentEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    auto u = static_cast<unsigned char>(ch);
    if (std::isalnum(u) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 0x0F]);
    }
  }
  return out;
}

// `s` in double quotes with quotes, backslashes and control characters escaped, so a crafted
// value can neither end the log line nor forge the next one.
std::string escapedForLog(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (u < 0x20 || u == 0x7F) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0x0F];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool RecordingLinks::openStorePage(std::string_view appId) {
  return open("market://details?id=" + percentEncode(appId));
}

bool RecordingLinks::openStoreSearch(std::string_view publisher) {
  return open("market://search?q=pub:" + percentEncode(publisher));
}

bool RecordingLinks::openWebPage(std::string_view url) {
  return open(std::string(url));
}

bool RecordingLinks::allowed(std::string_view url) {
  // A real address has no spaces or control characters; refusing them keeps a crafted
  // value from smuggling a second line or argument to whatever opens it.
  for (char ch : url) {
    auto u = static_cast<unsigned char>(ch);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  for (std::string_view scheme : {"http://", "https://", "market://"})
    if (startsWithNoCase(url, scheme)) return url.size() > scheme.size();
  return false;
}

bool RecordingLinks::open(std::string url) {
  asked_.push_back(url);
  if (!allowed(url)) {
    logWarning("links: refused to open " + escapedForLog(url) +
               " (only http, https and store addresses)");
    return false;
  }
  if (openForReal_) {
    std::string why;
    if (!opener_.canOpen(url, why) || !opener_.open(url, why)) {
      logWarning("links: cannot open " + url + ": " + why);
      return false;
    }
  }
  opened_.push_back(url);
  return true;
}

// ---- Application and input -----------------------------------------------------------------

void RecordingApplication::setQualityLevel(int index, bool applyExpensive) {
  quality_ = index;
  applyExpensive_ = applyExpensive;
}

namespace {
// Names are only ever added, so once every name has been latched a poll allocates nothing.
template <class T>
void latch(const std::map<std::string, T, std::less<>>& from,
           std::map<std::string, T, std::less<>>& to) {
  for (const auto& [name, value] : from) {
    auto it = to.find(name);
    if (it == to.end())
      to.emplace(name, value);
    else
      it->second = value;
  }
}
}  // namespace

void StateInput::poll() {
  latch(axes_, frameAxes_);
  latch(keys_, frameKeys_);
}

float StateInput::axis(std::string_view name) {
  auto it = frameAxes_.find(name);
  if (it == frameAxes_.end()) return 0;
  return std::clamp(it->second, -1.0f, 1.0f);
}

bool StateInput::key(std::string_view name) {
  auto it = frameKeys_.find(name);
  return it != frameKeys_.end() && it->second;
}

// ---- Settings ------------------------------------------------------------------------------

Settings loadSettings(const std::filesystem::path& file) {
  Settings settings;
  std::string text, why;
  if (files::readFile(file, files::FileKind::config, text, why) != files::Read::ok) {
    logWarning("settings: cannot read " + file.string() + ": " + why + "; using empty settings");
    return settings;
  }
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    logWarning("settings: " + file.string() + " is not a JSON object; using empty settings");
    return settings;
  }
  const std::pair<const char*, std::string*> keys[] = {
      {"storeId", &settings.storeId},
      {"publisherName", &settings.publisherName},
      {"otherTitleId", &settings.otherTitleId},
      {"privacyPolicyUrl", &settings.privacyPolicyUrl},
  };
  for (const auto& [key, slot] : keys) {
    auto it = doc.find(key);
    if (it == doc.end()) continue;
    if (it->is_string()) {
      *slot = it->get<std::string>();
    } else {
      logWarning(std::string("settings: ") + file.string() + ": \"" + key +
                 "\" is not a text; left empty");
    }
  }
  return settings;
}

}  // namespace vel

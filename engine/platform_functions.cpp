// The platform's free functions, acting on the current engine. Without an engine (a tool or a
// test that has none) they fall back to harmless behaviour: nothing is ever null.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "engine/sequence_frames.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/profile.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/services.h"
#include "platform/time.h"

namespace vel {

namespace {
// Without an engine: to stderr, as a tool or a test without one expects.
[[gnu::noinline]] void logDetached(std::string_view line, LogLevel level) {
  // Levels below Info are dropped. The precision argument bounds the print because a string_view
  // need not end in a zero byte.
  if (level >= LogLevel::Info)
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}
[[gnu::noinline]] void logValueDetached(std::string_view prefix, double value, LogLevel level) {
  FixedText<192> line;
  line << prefix << value;
  logDetached(line.view(), level);
}
// The value line goes out first, then `next` as a line of its own; a null `next` means there is
// only the value line. Both are filtered by the same level.
[[gnu::noinline]] void logValueThenDetached(std::string_view prefix, double value,
                                            const LogText* next, LogLevel level) {
  logValueDetached(prefix, value, level);
  if (next != nullptr) logDetached(next->view(), level);
}
}  // namespace

// The record's own fast paths inline: a line per animal per frame.
void log(std::string_view line, LogLevel level) {
  if (!Engine::hasCurrent()) return logDetached(line, level);
  Engine::current().logRecord().write(line, level);
}

void log(LogText line, LogLevel level) {
  if (!Engine::hasCurrent()) return logDetached(line.view(), level);
  Engine::current().logRecord().writeText(line.view(), level);
}

void logValue(std::string_view prefix, double value, LogLevel level) {
  if (!Engine::hasCurrent()) return logValueDetached(prefix, value, level);
  Engine::current().logRecord().writeValue(prefix, value, level);
}

void logValueThen(std::string_view prefix, double value, const LogText* next, LogLevel level) {
  if (!Engine::hasCurrent()) return logValueThenDetached(prefix, value, next, level);
  Engine::current().logRecord().writeValueThen(prefix, value, next, level);
}

// Without an engine the answer is `lo` on every call, so it is repeatable and `hi` plays no part.
std::int32_t randomRange(std::int32_t lo, std::int32_t hi) {
  return Engine::hasCurrent() ? Engine::current().randomRange(lo, hi) : lo;
}

namespace {
// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as months of the year before, which puts the leap day at the very
  // end of the counted year.
  y -= m <= 2;
  // Rounds down for negative years too: y = -1 gives era -1 and year-of-era 399, where plain
  // division would give era 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Months count from March (March 0, February 11), and the 153/5 formula gives the days before
  // each: April is (153 + 2) / 5 = 31. The -3 wraps in unsigned arithmetic and still lands on the
  // right month.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the days in 400 years, and 719468 moves day 0 to 1970-01-01. That date gives era 4,
  // year-of-era 369, day-of-year 306 and day-of-era 135080; 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
}  // namespace

// Counts 100-nanosecond ticks from midnight of 0001-01-01. For 1970-01-01 the days are 0 -
// (-719162) = 719162, so the seconds are 62135596800 and the ticks 621355968000000000. The result
// is unsigned, so the date must not lie before year 1; the fields are not range-checked.
std::uint64_t ticksFromCivil(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t days =
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
      daysFromCivil(1, 1, 1);
  const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  return static_cast<std::uint64_t>(seconds) * 10000000ull;
}

std::uint64_t wallClockTicks() {
  if (Engine::hasCurrent()) return Engine::current().wallClockTicks();
  // A temporary engine with a default configuration supplies the clock, and it is built and
  // destroyed on each such call.
  Engine clockOnly(EngineConfig{});
  return clockOnly.wallClockTicks();
}

// The fallback lives as long as the process, so values written without an engine are still there
// at the next such call. Nothing here carries them into an engine's store, so call this again once
// an engine exists instead of keeping the reference.
ProfileStore& profile() {
  static MemoryProfileStore fallback;
  return Engine::hasCurrent() ? Engine::current().profileStore() : fallback;
}

namespace {
// A function-local static is built at first use, so keys can be declared even while other files'
// static objects are being initialised.
std::vector<std::string>& declaredKeys() {
  static std::vector<std::string> keys;
  return keys;
}
}  // namespace

// Repeated declarations add nothing, and keys keep the order in which they were first declared.
void declareProfileKeys(std::vector<std::string> keys) {
  auto& declared = declaredKeys();
  for (auto& k : keys)
    if (std::find(declared.begin(), declared.end(), k) == declared.end())
      declared.push_back(std::move(k));
}

// Safe to repeat on the same store: both stores skip a key they already hold or have reserved. A
// key declared afterwards gets its room at the next call.
void reserveDeclaredKeys(ProfileStore& store) {
  for (const std::string& k : declaredKeys()) store.reserveKey(k);
}

// Without an engine every service is its recorder, which nothing reads.
Ads& ads() {
  static RecordingAds none;
  return Engine::hasCurrent() ? Engine::current().ads() : none;
}
// With an engine this and eventAnalytics() reach the same analytics(); without one each has its
// own recorder.
ProgressionAnalytics& progressionAnalytics() {
  static RecordingAnalytics none;
  return Engine::hasCurrent() ? Engine::current().analytics() : none;
}
EventAnalytics& eventAnalytics() {
  static RecordingAnalytics none;
  return Engine::hasCurrent() ? Engine::current().analytics() : none;
}
Links& links() {
  static RecordingLinks none;
  return Engine::hasCurrent() ? Engine::current().links() : none;
}
Application& application() {
  static RecordingApplication none;
  return Engine::hasCurrent() ? Engine::current().application() : none;
}
Input& input() {
  static StateInput none;
  return Engine::hasCurrent() ? Engine::current().input() : none;
}
const Settings& settings() {
  static const Settings none;
  return Engine::hasCurrent() ? Engine::current().settingsValues() : none;
}

namespace time {
float deltaTime() {
  return Engine::hasCurrent() ? Engine::current().deltaTime() : 0;
}
float unscaledDeltaTime() {
  return Engine::hasCurrent() ? Engine::current().unscaledDeltaTime() : 0;
}
double now() {
  return Engine::hasCurrent() ? Engine::current().scaledTime() : 0;
}
double unscaledNow() {
  return Engine::hasCurrent() ? Engine::current().unscaledTime() : 0;
}
// The neutral scale is 1, unlike the clocks above, which stand at 0 without an engine.
float timeScale() {
  return Engine::hasCurrent() ? Engine::current().timeScale() : 1;
}
// Without an engine the new scale is dropped and timeScale() goes on answering 1.
void setTimeScale(float scale) {
  if (Engine::hasCurrent()) Engine::current().setTimeScale(scale);
}
std::uint64_t frameCount() {
  return Engine::hasCurrent() ? Engine::current().frameCount() : 0;
}
}  // namespace time

// Timed sequences follow the scaled clock rather than unscaledNow().
double sequenceClock() {
  return time::now();
}

// The coroutine machinery calls this for a sequence's whole frame, so frames come from
// sequence_frames and must go back there through the matching delete below.
void* Sequence::promise_type::operator new(std::size_t size) {
  return sequence_frames::allocate(size);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  sequence_frames::release(frame, size);
}

// Runs inside the coroutine's own catch handler, which is why a bare `throw` can recover the
// exception and its type. Returning normally ends the sequence at its final suspend point, so the
// failure is logged and does not reach whoever resumed it.
void Sequence::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    log(std::string("a timed sequence failed: ") + e.what(), LogLevel::Error);
  } catch (...) {
    log("a timed sequence failed", LogLevel::Error);
  }
}

namespace scene {

// Returns a reference, so the empty answer has to be a static list that outlives the call.
const std::vector<Component*>& componentsOf(const ClassBinding& type) {
  static const std::vector<Component*> none;
  if (!Engine::hasCurrent() || !Engine::current().scene()) return none;
  return Engine::current().scene()->componentsOf(type);
}

// The caller must have a current engine with a scene loaded, since there is no object to return
// otherwise.
GameObject& create(std::string_view name, GameObject* parent) {
  return Engine::current().scene()->create(name, parent);
}

GameObject& copy(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
  return Engine::current().copyObject(original, position, rotation, parent);
}

void destroy(GameObject& object) {
  Engine::current().destroyObject(object);
}

// The name goes into a string of its own, so the caller's view need not outlive the call.
void load(std::string_view name) {
  Engine::current().requestLoad(std::string(name));
}
void loadByIndex(int buildIndex) {
  Engine::current().requestLoadIndex(buildIndex);
}
// Goes by the current scene's build index, not its name, and does nothing when no scene is loaded.
void reload() {
  Engine& e = Engine::current();
  if (e.scene()) e.requestLoadIndex(e.scene()->buildIndex);
}

const std::string& currentName() {
  static const std::string none;
  return Engine::hasCurrent() && Engine::current().scene() ? Engine::current().scene()->name : none;
}

// -1 means there is no engine or no scene.
int currentIndex() {
  return Engine::hasCurrent() && Engine::current().scene() ? Engine::current().scene()->buildIndex
                                                           : -1;
}

// Null when there is no engine or no scene, so callers must test the result.
GameObject* findPath(std::string_view path) {
  return Engine::hasCurrent() && Engine::current().scene()
             ? Engine::current().scene()->findPath(path)
             : nullptr;
}

}  // namespace scene
}  // namespace vel

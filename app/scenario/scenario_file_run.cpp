#include "app/scenario/scenario_file_run.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "app/commands.h"
#include "app/scenario/scenario_dump.h"
#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "game/register_game_components.h"
#include "platform/clock.h"
#include "platform/components/animator.h"
#include "platform/components/audio_source.h"
#include "platform/components/box_collider.h"
#include "platform/components/button.h"
#include "platform/components/image.h"
#include "platform/components/input_field.h"
#include "platform/components/text.h"
#include "platform/format.h"
#include "platform/numeric.h"

namespace vel::app {

namespace {

// A guard against typing `run 1e9`: about 46 hours of frames at 60 per second.
constexpr std::uint64_t kMaxFrames = 10'000'000;
// The wall clock moves at most a century past its last setting: far beyond any gift timer,
// and well inside the clock's 64-bit ticks.
constexpr double kMaxClockMove = 100 * 365.25 * 86400;

std::string joined(const std::vector<Token>& w) {
  std::string s;
  for (const Token& t : w) {
    if (!s.empty()) s += ' ';
    s += t.quoted ? quote(t.text) : t.text;
  }
  return s;
}

std::string count(std::size_t n) {
  return decimal(static_cast<std::int64_t>(n));
}

const char* onOff(bool b) {
  return b ? "true" : "false";
}

bool adKindOf(std::string_view s, AdKind& kind, bool withMrec) {
  if (s == "interstitial")
    kind = AdKind::Interstitial;
  else if (s == "rewarded")
    kind = AdKind::Rewarded;
  else if (s == "appopen")
    kind = AdKind::AppOpen;
  else if (withMrec && s == "mrec")
    kind = AdKind::MediumRectangle;
  else
    return false;
  return true;
}

const char* soundName(AudioSource::State s) {
  switch (s) {
    case AudioSource::State::Playing:
      return "playing";
    case AudioSource::State::Paused:
      return "paused";
    case AudioSource::State::Stopped:
      return "stopped";
  }
  return "stopped";
}

// "YYYY-MM-DDTHH:MM:SS" with every field in its range.
bool parseCivil(std::string_view s, int f[6]) {
  if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
    return false;
  const int starts[6] = {0, 5, 8, 11, 14, 17};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  for (int i = 0; i < 6; ++i) {
    long long v = 0;
    std::string_view part =
        s.substr(static_cast<std::size_t>(starts[i]), static_cast<std::size_t>(widths[i]));
    if (part.find_first_not_of("0123456789") != std::string_view::npos || !parseInt(part, v))
      return false;
    f[i] = static_cast<int>(v);
  }
  static const int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (f[0] % 4 == 0 && f[0] % 100 != 0) || f[0] % 400 == 0;
  if (f[0] < 1 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > days[f[1] - 1]) return false;
  if (f[1] == 2 && f[2] == 29 && !leap) return false;
  return f[3] <= 23 && f[4] <= 59 && f[5] <= 59;
}

}  // namespace

ScenarioFileRun::ScenarioFileRun(std::ostream& out, std::string file,
                                 std::filesystem::path scenesDir, double dt,
                                 const std::function<void(ComponentRegistry&)>& registerExtra)
    : out_(out),
      file_(std::move(file)),
      scenesDir_(std::move(scenesDir)),
      dt_(dt),
      engine_(std::make_unique<Engine>(
          EngineConfig{dt, 1, scenesDir_, ticksFromCivil(2026, 1, 1, 12, 0, 0)})),
      query_(*engine_) {
  auto store = std::make_unique<MemoryProfileStore>();
  profile_ = store.get();
  engine_->setProfile(std::move(store));
  registerEngineComponents(engine_->registry());
  registerGameComponents(engine_->registry());
  if (registerExtra) registerExtra(engine_->registry());
  engine_->setWallClock(ticksFromCivil(2026, 1, 1, 12, 0, 0));
  RecordingAds& ads = engine_->adsService();
  for (AdKind k : {AdKind::Interstitial, AdKind::Rewarded, AdKind::AppOpen}) ads.setReady(k, true);
  ads.setRewardedWatched(true);
  ads.setRewardedReportsAtOnce(true);
  engine_->logRecord().listener = [this](std::string_view line, LogLevel) {
    auto it = logSinceMark_.find(line);
    if (it != logSinceMark_.end())
      ++it->second;
    else
      logSinceMark_.emplace(std::string(line), 1);
  };
}

ScenarioFileRun::~ScenarioFileRun() {
  // The engine's teardown may still log; the listener must not outlive this run.
  if (engine_) engine_->logRecord().listener = nullptr;
}

void ScenarioFileRun::report(int line, const std::string& expected, const std::string& got) {
  out_ << file_ << ':' << line << ": expected " << expected << ", got " << got << '\n';
}

void ScenarioFileRun::check(bool ok, const std::string& expected, const std::string& got) {
  if (ok) {
    ++passed_;
    return;
  }
  ++failed_;
  report(line_, expected, got);
}

void ScenarioFileRun::run() {
  std::ifstream in(file_);
  if (!in) {
    ++failed_;
    report(0, "a readable scenario file", "none at " + quote(file_));
    return;
  }
  std::string raw;
  Words words;
  while (std::getline(in, raw)) {
    ++line_;
    std::string tokenError;
    if (!tokenize(raw, words, tokenError)) {
      ++failed_;
      report(line_, tokenError, quote(raw));
      return;
    }
    if (words.empty()) continue;
    lineText_ = joined(words);
    try {
      execute(words);
      continue;
    } catch (const LineError& e) {
      report(line_, e.expected, e.got);
    } catch (const std::exception& e) {
      report(line_, "the line to run", std::string("an error: ") + e.what());
    } catch (...) {
      report(line_, "the line to run", "an unknown error");
    }
    ++failed_;
    return;
  }
}

void ScenarioFileRun::arity(const Words& w, std::size_t min, std::size_t max,
                            const char* usage) const {
  if (w.size() < min || w.size() > max) lineError(quote(usage), quote(lineText_));
}

void ScenarioFileRun::requireScene() const {
  if (!engine_->scene()) lineError("a loaded scene (load one first)", "none");
}

bool ScenarioFileRun::flag(const Token& t, const std::string& what) const {
  bool b = false;
  if (!parseBool(text(t), b)) lineError("true or false for " + what, quote(t.text));
  return b;
}

double ScenarioFileRun::number(const Token& t, const std::string& what) const {
  double d = 0;
  if (!parseDouble(text(t), d)) lineError("a number for " + what, quote(t.text));
  return d;
}

ScenarioFileRun::Words ScenarioFileRun::tail(const Words& w, std::size_t from) const {
  return Words(w.begin() + static_cast<std::ptrdiff_t>(std::min(from, w.size())), w.end());
}

void ScenarioFileRun::mark() {
  logSinceMark_.clear();
  analyticsMark_ = engine_->analyticsService().entries().size();
  linksMark_ = engine_->linksService().opened().size();
  for (AdKind k :
       {AdKind::Interstitial, AdKind::Rewarded, AdKind::MediumRectangle, AdKind::AppOpen})
    adsMark_[static_cast<int>(k)] = engine_->adsService().shownCount(k);
}

void ScenarioFileRun::ensureCatalog() {
  if (catalogReady_) return;
  SceneCatalog catalog;
  std::string error;
  if (!catalog.read(scenesDir_, error))
    lineError("a scene index at " + quote((scenesDir_ / "index.json").string()), quote(error));
  engine_->setCatalog(std::move(catalog));
  catalogReady_ = true;
}

void ScenarioFileRun::runFrameCount(std::uint64_t n) {
  requireScene();
  engine_->runFrames(n);
}

void ScenarioFileRun::execute(const Words& w) {
  const std::string& cmd = w[0].text;
  if (w[0].quoted) lineError("a command", quote(cmd));
  if (cmd == "profile" || cmd == "seed" || cmd == "dt" || cmd == "clock" || cmd == "ads" ||
      cmd == "mark" || cmd == "scenes")
    return setUp(w);
  if (cmd == "load" || cmd == "run" || cmd == "frames") return timeAndScenes(w);
  if (cmd == "call" || cmd == "set" || cmd == "press" || cmd == "type" || cmd == "touch" ||
      cmd == "leave" || cmd == "axis" || cmd == "key" || cmd == "activate" || cmd == "enable" ||
      cmd == "spawn" || cmd == "place")
    return action(w);
  if (cmd == "expect") return expect(w);
  if (cmd == "dump") {
    arity(w, 1, 2, "dump [OBJECT]");
    requireScene();
    if (w.size() == 2)
      out_ << dumpObject(*engine_, query_.object(w[1].text)) << '\n';
    else
      out_ << dumpScene(*engine_, *engine_->scene()) << '\n';
    return;
  }
  lineError(
      "a command (profile, seed, dt, clock, ads, mark, scenes, load, run, frames, call, set, "
      "press, type, touch, leave, axis, key, activate, enable, spawn, place, expect, dump)",
      quote(cmd));
}

void ScenarioFileRun::setUp(const Words& w) {
  const std::string& cmd = w[0].text;
  if (cmd == "mark") {
    arity(w, 1, 1, "mark");
    return mark();
  }
  if (cmd == "seed") {
    arity(w, 2, 2, "seed N");
    long long n = 0;
    if (!parseInt(text(w[1]), n) || n < 0 || n > std::numeric_limits<std::uint32_t>::max())
      lineError("a seed from 0 to 4294967295", quote(w[1].text));
    engine_->seed(static_cast<std::uint32_t>(n));
    return;
  }
  if (cmd == "dt") {
    arity(w, 2, 2, "dt SECONDS");
    double d = number(w[1], "dt");
    if (!(d > 0) || d > kMaxStep)
      lineError("a step above 0 and at most " + general(kMaxStep) + " seconds", quote(w[1].text));
    dt_ = d;
    engine_->setStep(d);
    return;
  }
  if (cmd == "scenes") {
    arity(w, 2, 2, "scenes \"DIR\"");
    std::filesystem::path dir = text(w[1]);
    if (dir.is_relative()) dir = std::filesystem::path(file_).parent_path() / dir;
    scenesDir_ = dir;
    catalogReady_ = false;
    ensureCatalog();
    engine_->settingsValues() = loadSettings(scenesDir_ / "settings.json");
    return;
  }
  if (cmd == "clock") {
    arity(w, 3, 3, "clock set YYYY-MM-DDTHH:MM:SS | clock advance SECONDS");
    if (w[1].text == "set") {
      int f[6];
      if (!parseCivil(text(w[2]), f)) lineError("a time YYYY-MM-DDTHH:MM:SS", quote(w[2].text));
      engine_->setWallClock(ticksFromCivil(f[0], f[1], f[2], f[3], f[4], f[5]));
      clockMoved_ = 0;
    } else if (w[1].text == "advance") {
      double s = number(w[2], "clock advance");
      if (s < 0) lineError("0 seconds or more (clock set turns it back)", quote(w[2].text));
      if (s > kMaxClockMove - clockMoved_)
        lineError("clock moves of at most " + general(kMaxClockMove) +
                      " seconds in all since the last clock set",
                  quote(w[2].text));
      clockMoved_ += s;
      engine_->advanceWallClock(s);
    } else {
      lineError("clock set or clock advance", quote(lineText_));
    }
    return;
  }
  if (cmd == "ads") {
    if (w.size() >= 2 && w[1].text == "outcome") {
      arity(w, 3, 3, "ads outcome watched|closed");
      if (w[2].text != "watched" && w[2].text != "closed")
        lineError("watched or closed", quote(w[2].text));
      engine_->adsService().setRewardedWatched(w[2].text == "watched");
      return;
    }
    arity(w, 4, 4, "ads ready interstitial|rewarded|appopen true|false");
    AdKind kind = AdKind::Interstitial;
    if (w[1].text != "ready") lineError("ads ready or ads outcome", quote(lineText_));
    if (!adKindOf(w[2].text, kind, false))
      lineError("interstitial, rewarded or appopen", quote(w[2].text));
    engine_->adsService().setReady(kind, flag(w[3], "ads ready"));
    return;
  }
  // profile
  if (w.size() >= 2 && w[1].text == "delete") {
    arity(w, 3, 3, "profile delete KEY");
    profile_->deleteKey(text(w[2]));
    return;
  }
  arity(w, 5, 5, "profile set KEY int|float|string VALUE");
  if (w[1].text != "set") lineError("profile set or profile delete", quote(lineText_));
  const std::string key = text(w[2]);
  const std::string& type = w[3].text;
  const Words value = tail(w, 4);
  const std::string what = "profile " + quote(key);
  if (type == "int") {
    profile_->setInt(
        key, std::get<std::int32_t>(query_.parseValueAs(ValueKind::Int, nullptr, value, what)));
  } else if (type == "float") {
    profile_->setFloat(
        key, std::get<float>(query_.parseValueAs(ValueKind::Float, nullptr, value, what)));
  } else if (type == "string") {
    profile_->setString(
        key, std::get<std::string>(query_.parseValueAs(ValueKind::String, nullptr, value, what)));
  } else {
    lineError("int, float or string", quote(type));
  }
}

void ScenarioFileRun::timeAndScenes(const Words& w) {
  const std::string& cmd = w[0].text;
  if (cmd == "load") {
    arity(w, 2, 2, "load \"SCENE\"");
    ensureCatalog();
    const std::string name = text(w[1]);
    if (engine_->catalog().indexOf(name) < 0) {
      std::string names;
      for (const std::string& n : engine_->catalog().names)
        names += (names.empty() ? "" : ", ") + quote(n);
      lineError("a scene of the index (" + names + ")", quote(name));
    }
    std::string error;
    if (!engine_->loadSceneNow(name, error)) lineError("scene " + quote(name) + " to load", error);
    return;
  }
  if (cmd == "run") {
    arity(w, 2, 2, "run SECONDS");
    double s = number(w[1], "run");
    if (s < 0) lineError("0 seconds or more", quote(w[1].text));
    double frames = std::round(s / dt_);
    if (frames > static_cast<double>(kMaxFrames))
      lineError("at most " + decimal(kMaxFrames) + " frames", general(frames) + " frames");
    return runFrameCount(std::max<std::uint64_t>(1, saturatingCast<std::uint64_t>(frames)));
  }
  arity(w, 2, 2, "frames N");
  long long n = 0;
  if (!parseInt(text(w[1]), n) || n < 0 || static_cast<std::uint64_t>(n) > kMaxFrames)
    lineError("a frame count from 0 to " + decimal(kMaxFrames), quote(w[1].text));
  runFrameCount(static_cast<std::uint64_t>(n));
}

void ScenarioFileRun::action(const Words& w) {
  const std::string& cmd = w[0].text;
  if (cmd == "axis") {
    arity(w, 3, 3, "axis NAME VALUE");
    engine_->inputState().setAxis(
        text(w[1]), std::get<float>(query_.parseValueAs(ValueKind::Float, nullptr, tail(w, 2),
                                                        "axis " + w[1].text)));
    return;
  }
  if (cmd == "key") {
    arity(w, 3, 3, "key NAME down|up");
    if (w[2].text != "down" && w[2].text != "up") lineError("down or up", quote(w[2].text));
    engine_->inputState().setKey(text(w[1]), w[2].text == "down");
    return;
  }
  requireScene();
  if (cmd == "call") {
    arity(w, 3, 4, "call COMPONENT OP [ARG]");
    Component& c = query_.component(w[1].text);
    const ClassBinding& b = c.classBinding();
    const std::string& opName = w[2].text;
    const OperationInfo* op = b.operation(opName);
    if (!op) {
      if (b.sequence(opName) && w.size() == 3) {
        engine_->guarded("call", c, [&] { c.startSequence(std::string_view(opName)); });
        return;
      }
      lineError("an operation of " + b.typeName, quote(opName));
    }
    Arg arg;
    if (op->arg == ArgKind::None) {
      if (w.size() == 4)
        lineError("no argument for " + b.typeName + "." + opName, quote(w[3].text));
    } else {
      if (w.size() == 3) lineError("an argument for " + b.typeName + "." + opName, "none");
      const Words a = tail(w, 3);
      const std::string what = b.typeName + "." + opName;
      switch (op->arg) {
        case ArgKind::Int:
          arg = std::get<std::int32_t>(query_.parseValueAs(ValueKind::Int, nullptr, a, what));
          break;
        case ArgKind::Float:
          arg = std::get<float>(query_.parseValueAs(ValueKind::Float, nullptr, a, what));
          break;
        case ArgKind::Bool:
          arg = std::get<bool>(query_.parseValueAs(ValueKind::Bool, nullptr, a, what));
          break;
        default:
          arg = std::get<std::string>(query_.parseValueAs(ValueKind::String, nullptr, a, what));
      }
    }
    engine_->guarded("call", c, [&] { callOperation(c, *op, arg); });
    return;
  }
  if (cmd == "set") {
    if (w.size() < 3) arity(w, 3, 5, "set COMPONENT.FIELD VALUE");
    FieldRef ref = query_.field(w[1].text);
    query_.write(ref, query_.parseValue(ref, tail(w, 2)));
    return;
  }
  if (cmd == "press") {
    arity(w, 2, 2, "press OBJECT");
    GameObject& o = query_.object(w[1].text);
    Button* b = o.get<Button>();
    if (!b) lineError("a Button on " + w[1].text, "none");
    const std::string what = w[1].text + " clickable";
    if (!o.activeInHierarchy()) return check(false, what, "not active in the hierarchy");
    if (!b->enabled()) return check(false, what, "a disabled Button");
    if (!b->interactable) return check(false, what, "not interactable");
    bool clicked = false;
    engine_->guarded("press", *b, [&] { clicked = b->click(); });
    return check(clicked, what, "a click that did nothing");
  }
  if (cmd == "type") {
    arity(w, 3, 3, "type OBJECT \"TEXT\"");
    InputField* f = query_.object(w[1].text).get<InputField>();
    if (!f) lineError("an InputField on " + w[1].text, "none");
    const std::string typed = text(w[2]);
    engine_->guarded("type", *f, [&] { f->type(typed); });
    return;
  }
  if (cmd == "touch" || cmd == "leave") {
    arity(w, 3, 3, cmd == "touch" ? "touch OBJECT OTHER" : "leave OBJECT OTHER");
    GameObject& o = query_.object(w[1].text);
    GameObject& otherObject = query_.object(w[2].text);
    Collider* other = otherObject.get<Collider>();
    if (!other) lineError("a collider on " + w[2].text, "none");
    // As in the physics: a disabled collider, or one on a hidden object, touches nothing.
    for (const auto& c : otherObject.components())
      if (auto* live = dynamic_cast<Collider*>(c.get()); live && live->isActiveAndEnabled()) {
        other = live;
        break;
      }
    if (!other->isActiveAndEnabled()) return;
    if (cmd == "touch")
      engine_->deliverTriggerEnter(o, *other);
    else
      engine_->deliverTriggerExit(o, *other);
    return;
  }
  if (cmd == "activate") {
    arity(w, 3, 3, "activate OBJECT true|false");
    GameObject& o = query_.object(w[1].text);
    o.setActive(flag(w[2], "activate"));
    return;
  }
  if (cmd == "enable") {
    arity(w, 3, 3, "enable COMPONENT true|false");
    Component& c = query_.component(w[1].text);
    c.setEnabled(flag(w[2], "enable"));
    return;
  }
  if (cmd == "place") {
    arity(w, 5, 5, "place OBJECT X Y Z");
    GameObject& o = query_.object(w[1].text);
    o.setPosition(
        std::get<Vec3>(query_.parseValueAs(ValueKind::Vec3, nullptr, tail(w, 2), "place")));
    return;
  }
  // spawn
  if (w.size() != 3 && w.size() != 6) arity(w, 0, 0, "spawn /NAME \"TAG\" [X Y Z]");
  const std::string& path = w[1].text;
  if (path.size() < 2 || path[0] != '/' || path.find('/', 1) != std::string::npos)
    lineError("a root object path /NAME", quote(path));
  const std::string name = path.substr(1);
  for (GameObject* r : engine_->scene()->roots)
    if (r && !r->destroyed() && r->name() == name)
      lineError("a new root name", quote(path) + ", which exists");
  Vec3 at;
  if (w.size() == 6)
    at = std::get<Vec3>(query_.parseValueAs(ValueKind::Vec3, nullptr, tail(w, 3), "spawn"));
  const std::string tag = text(w[2]);
  GameObject& o = engine_->scene()->create(name, nullptr);
  o.setTag(tag);
  o.setPosition(at);
  auto box = std::make_unique<BoxCollider>();
  box->isTrigger = true;
  box->size = {0.5f, 0.5f, 0.5f};
  o.add(std::move(box));
}

void ScenarioFileRun::expect(const Words& w) {
  if (w.size() < 2) arity(w, 3, 3, "expect WHAT ...");
  const std::string& what = w[1].text;
  if (what == "log" || what == "nolog" || what == "analytics" || what == "ad" || what == "link" ||
      what == "profile" || what == "timescale" || what == "scene")
    return expectRecorded(w);
  requireScene();
  const std::string& sel = w.size() > 2 ? w[2].text : std::string();
  auto boolCheck = [&](const std::string& name, bool actual) {
    bool want = flag(w[3], "expect " + what);
    check(actual == want, sel + " " + name + " " + onOff(want), onOff(actual));
  };
  if (what == "active") {
    arity(w, 4, 4, "expect active OBJECT true|false");
    return boolCheck("active", query_.object(sel).activeSelf());
  }
  if (what == "visible") {
    arity(w, 4, 4, "expect visible OBJECT true|false");
    return boolCheck("visible", query_.object(sel).activeInHierarchy());
  }
  if (what == "enabled") {
    arity(w, 4, 4, "expect enabled COMPONENT true|false");
    return boolCheck("enabled", query_.component(sel).enabled());
  }
  if (what == "interactable") {
    arity(w, 4, 4, "expect interactable OBJECT true|false");
    Button* b = query_.object(sel).get<Button>();
    if (!b) lineError("a Button on " + sel, "none");
    return boolCheck("interactable", b->interactable);
  }
  if (what == "flag") {
    arity(w, 5, 5, "expect flag OBJECT NAME true|false");
    Animator* a = query_.object(sel).get<Animator>();
    if (!a) lineError("an Animator on " + sel, "none");
    const std::string name = text(w[3]);
    bool want = flag(w[4], "expect flag");
    bool actual = a->getBool(name);
    return check(actual == want, sel + " flag " + name + " " + onOff(want), onOff(actual));
  }
  if (what == "text") {
    arity(w, 4, 4, "expect text OBJECT \"S\"");
    GameObject& o = query_.object(sel);
    std::string actual;
    if (Text* t = o.get<Text>())
      actual = t->text;
    else if (InputField* f = o.get<InputField>())
      actual = f->text;
    else
      lineError("a Text or InputField on " + sel, "none");
    auto want =
        std::get<std::string>(query_.parseValueAs(ValueKind::String, nullptr, tail(w, 3), sel));
    return check(actual == want, sel + " text " + quote(want), quote(actual));
  }
  if (what == "fill") {
    arity(w, 4, 4, "expect fill OBJECT NUMBER");
    Image* img = query_.object(sel).get<Image>();
    if (!img) lineError("an Image on " + sel, "none");
    float want = std::get<float>(query_.parseValueAs(ValueKind::Float, nullptr, tail(w, 3), sel));
    return check(nearlyEqual(img->fill(), want), sel + " fill " + general(want),
                 general(img->fill()));
  }
  if (what == "children") {
    arity(w, 4, 4, "expect children OBJECT N");
    std::size_t actual = query_.object(sel).childCount();
    auto want =
        std::get<std::int32_t>(query_.parseValueAs(ValueKind::Int, nullptr, tail(w, 3), sel));
    return check(want >= 0 && static_cast<std::size_t>(want) == actual,
                 sel + " children " + decimal(want), count(actual));
  }
  if (what == "position") {
    if (w.size() != 4) arity(w, 6, 6, "expect position OBJECT X Y Z");
    Vec3 actual = query_.object(sel).position();
    Value want = query_.parseValueAs(ValueKind::Vec3, nullptr, tail(w, 3), sel);
    return check(SceneQuery::same(actual, want), sel + " position " + plainText(want),
                 plainText(actual));
  }
  if (what == "sound") {
    arity(w, 4, 4, "expect sound OBJECT playing|stopped|paused");
    AudioSource* a = query_.object(sel).get<AudioSource>();
    if (!a) lineError("an AudioSource on " + sel, "none");
    const std::string& want = w[3].text;
    if (want != "playing" && want != "stopped" && want != "paused")
      lineError("playing, stopped or paused", quote(want));
    return check(want == soundName(a->state()), sel + " sound " + want, soundName(a->state()));
  }
  if (what == "field") {
    if (w.size() < 4) arity(w, 4, 6, "expect field COMPONENT.FIELD VALUE");
    FieldRef ref = query_.field(sel);
    Value actual = query_.read(ref);
    Value want = query_.parseValue(ref, tail(w, 3));
    return check(SceneQuery::same(actual, want), sel + " " + describe(want, ref.field),
                 describe(actual, ref.field));
  }
  if (what == "pending") {
    arity(w, 5, 5, "expect pending COMPONENT OP N");
    Component& c = query_.component(sel);
    const std::string& op = w[3].text;
    if (!c.classBinding().operation(op))
      lineError("an operation of " + c.classBinding().typeName, quote(op));
    auto want =
        std::get<std::int32_t>(query_.parseValueAs(ValueKind::Int, nullptr, tail(w, 4), sel));
    int actual = c.pendingCalls(op);
    return check(actual == want, sel + " pending " + op + " " + decimal(want), decimal(actual));
  }
  lineError(
      "a check (active, visible, enabled, text, fill, interactable, field, children, position, "
      "flag, sound, profile, scene, timescale, pending, log, nolog, analytics, ad, link)",
      quote(what));
}

void ScenarioFileRun::expectRecorded(const Words& w) {
  const std::string& what = w[1].text;
  if (what == "log" && w.size() == 5 && w[2].text == "count" && !w[2].quoted) {
    const std::string line = text(w[3]);
    auto want = std::get<std::int32_t>(
        query_.parseValueAs(ValueKind::Int, nullptr, tail(w, 4), "log count"));
    auto it = logSinceMark_.find(line);
    int actual = it == logSinceMark_.end() ? 0 : it->second;
    return check(actual == want, "log " + quote(line) + " " + decimal(want) + " times",
                 decimal(actual));
  }
  if (what == "log" || what == "nolog") {
    arity(w, 3, 3,
          what == "log" ? "expect log \"LINE\" | expect log count \"LINE\" N"
                        : "expect nolog \"LINE\"");
    const std::string line = text(w[2]);
    auto it = logSinceMark_.find(line);
    int n = it == logSinceMark_.end() ? 0 : it->second;
    if (what == "log") return check(n > 0, "log " + quote(line), "no such line");
    return check(n == 0, "no log " + quote(line), decimal(n) + (n == 1 ? " line" : " lines"));
  }
  if (what == "scene") {
    arity(w, 3, 3, "expect scene \"NAME\"");
    const std::string want = text(w[2]);
    Scene* s = engine_->scene();
    return check(s && s->name == want, "scene " + quote(want), s ? quote(s->name) : "no scene");
  }
  if (what == "timescale") {
    arity(w, 3, 3, "expect timescale NUMBER");
    float want =
        std::get<float>(query_.parseValueAs(ValueKind::Float, nullptr, tail(w, 2), "timescale"));
    float actual = engine_->timeScale();
    return check(nearlyEqual(actual, want), "timescale " + general(want), general(actual));
  }
  if (what == "profile") {
    arity(w, 4, 4, "expect profile KEY VALUE|absent");
    const std::string key = text(w[2]);
    const auto& entries = profile_->entries();
    auto it = entries.find(key);
    const bool wantAbsent = !w[3].quoted && w[3].text == "absent";
    const std::string subject = "profile " + quote(key) + " ";
    if (it == entries.end())
      return check(wantAbsent, subject + (w[3].quoted ? quote(w[3].text) : w[3].text), "absent");
    Value actual = std::visit([](const auto& v) { return Value{v}; }, it->second);
    if (wantAbsent) return check(false, subject + "absent", describe(actual, nullptr));
    ValueKind kind = std::holds_alternative<std::int32_t>(actual) ? ValueKind::Int
                     : std::holds_alternative<float>(actual)      ? ValueKind::Float
                                                                  : ValueKind::String;
    Value want = query_.parseValueAs(kind, nullptr, tail(w, 3), "profile " + quote(key));
    return check(SceneQuery::same(actual, want), subject + describe(want, nullptr),
                 describe(actual, nullptr));
  }
  if (what == "link") {
    arity(w, 3, 3, "expect link \"URL\"");
    const std::string url = text(w[2]);
    const auto& opened = engine_->linksService().opened();
    std::string seen;
    bool found = false;
    for (std::size_t i = linksMark_; i < opened.size(); ++i) {
      found = found || opened[i] == url;
      seen += (seen.empty() ? "" : ", ") + quote(opened[i]);
    }
    return check(found, "link " + quote(url), seen.empty() ? "none" : seen);
  }
  if (what == "ad") {
    RecordingAds& ads = engine_->adsService();
    if (w.size() >= 3 && w[2].text == "banner") {
      arity(w, 4, 4, "expect ad banner shown|hidden");
      if (w[3].text != "shown" && w[3].text != "hidden")
        lineError("shown or hidden", quote(w[3].text));
      const char* actual = ads.bannerShown() ? "shown" : "hidden";
      return check(w[3].text == actual, "ad banner " + w[3].text, actual);
    }
    arity(w, 5, 5,
          "expect ad banner shown|hidden | expect ad count interstitial|rewarded|mrec|appopen N");
    AdKind kind = AdKind::Interstitial;
    if (w[2].text != "count") lineError("ad banner or ad count", quote(w[2].text));
    if (!adKindOf(w[3].text, kind, true))
      lineError("interstitial, rewarded, mrec or appopen", quote(w[3].text));
    auto want = std::get<std::int32_t>(
        query_.parseValueAs(ValueKind::Int, nullptr, tail(w, 4), "ad count"));
    int actual = ads.shownCount(kind) - adsMark_[static_cast<int>(kind)];
    return check(actual == want, "ad count " + w[3].text + " " + decimal(want), decimal(actual));
  }
  // analytics
  const auto& entries = engine_->analyticsService().entries();
  auto countOf = [&](bool progression, int status, const std::string& name) {
    int n = 0;
    for (std::size_t i = analyticsMark_; i < entries.size(); ++i) {
      const auto& e = entries[i];
      if (e.progression == progression && e.name == name &&
          (status < 0 || static_cast<int>(e.status) == status))
        ++n;
    }
    return n;
  };
  if (w.size() >= 3 && w[2].text == "count") {
    arity(w, 6, 6, "expect analytics count event|progression \"NAME\" N");
    if (w[3].text != "event" && w[3].text != "progression")
      lineError("event or progression", quote(w[3].text));
    const std::string name = text(w[4]);
    auto want = std::get<std::int32_t>(
        query_.parseValueAs(ValueKind::Int, nullptr, tail(w, 5), "analytics count"));
    int actual = countOf(w[3].text == "progression", -1, name);
    return check(actual == want,
                 "analytics count " + w[3].text + " " + quote(name) + " " + decimal(want),
                 decimal(actual));
  }
  if (w.size() >= 3 && w[2].text == "event") {
    arity(w, 4, 4, "expect analytics event \"NAME\"");
    const std::string name = text(w[3]);
    return check(countOf(false, -1, name) > 0, "analytics event " + quote(name), "none");
  }
  arity(w, 5, 5,
        "expect analytics progression start|complete|fail \"NAME\" | expect analytics event "
        "\"NAME\" | expect analytics count event|progression \"NAME\" N");
  if (w[2].text != "progression")
    lineError("analytics progression, event or count", quote(w[2].text));
  const std::string& st = w[3].text;
  Progression status = Progression::Start;
  if (st == "start")
    status = Progression::Start;
  else if (st == "complete")
    status = Progression::Complete;
  else if (st == "fail")
    status = Progression::Fail;
  else
    lineError("start, complete or fail", quote(st));
  const std::string name = text(w[4]);
  return check(countOf(true, static_cast<int>(status), name) > 0,
               "analytics progression " + st + " " + quote(name), "none");
}

}  // namespace vel::app

/*
 * Runs one scenario file, line by line, against an engine composed for it alone. Each line is
 * split into words, matched with its row in the command table and passed to that row's handler,
 * which drives the engine or compares its state with what the line expects. A failed check is
 * counted and the file goes on, while an error thrown by a line ends it. Marks divide the run into
 * stretches: checks on logs, links, ad counts and analytics see only what was recorded since the
 * last one.
 */
#include "app/scenario/scenario_file_run.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "app/commands.h"
#include "app/compose_engine.h"
#include "app/scenario/scenario_dump.h"
#include "engine/engine.h"
#include "engine/files/data_files.h"
#include "engine/profile/profile_stores.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/numeric.h"

namespace vel::app {

namespace {

// A guard against typing `run 1e9`: about 46 hours of frames at 60 per second.
constexpr std::uint64_t kMaxFrames = 10'000'000;
// The wall clock moves at most a century past its last setting: far beyond any gift timer,
// and well inside the clock's 64-bit ticks.
constexpr double kMaxClockMove = 100 * 365.25 * 86400;

// Rebuilds the line with single spaces between its words and quotes only where a word had them, as
// the text for command errors.
std::string joined(const std::vector<Token>& w) {
  std::string s;
  for (const Token& t : w) {
    if (!s.empty()) s += ' ';
    s += t.quoted ? quote(t.text) : t.text;
  }
  return s;
}

// "YYYY-MM-DDTHH:MM:SS" with every field in its range.
bool parseCivil(std::string_view s, int f[6]) {
  // The layout is fixed, so the length and the five separators are tested first and the fields can
  // then be cut out at known offsets. `f` receives year, month, day, hour, minute and second;
  // after a failure it may be partly filled and must not be used.
  if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
    return false;
  const int starts[6] = {0, 5, 8, 11, 14, 17};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  for (int i = 0; i < 6; ++i) {
    long long v = 0;
    std::string_view part =
        s.substr(static_cast<std::size_t>(starts[i]), static_cast<std::size_t>(widths[i]));
    // The digits-only test keeps out signs, so a part such as "-5" or "+7" is refused whatever
    // parseInt accepts.
    if (part.find_first_not_of("0123456789") != std::string_view::npos || !parseInt(part, v))
      return false;
    f[i] = static_cast<int>(v);
  }
  static const int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (f[0] % 4 == 0 && f[0] % 100 != 0) || f[0] % 400 == 0;
  // The month's range is tested before it indexes `days`, and the order of these conditions
  // matters. The table allows February 29 in every year; the next line takes it back outside leap
  // years, so 2024-02-29 passes and 2023-02-29 does not. By the century rule 2000 is a leap year
  // and 1900 is not.
  if (f[0] < 1 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > days[f[1] - 1]) return false;
  if (f[1] == 2 && f[2] == 29 && !leap) return false;
  return f[3] <= 23 && f[4] <= 59 && f[5] <= 59;
}

}  // namespace

// On an unknown word `kind` keeps its value and the caller reports the error. `withMrec` is set
// when ads are counted and left off when their readiness is set.
bool ScenarioFileRun::adKindOf(std::string_view s, AdKind& kind, bool withMrec) {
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

namespace {

// A scenario's engine: a fresh profile in memory, the fixed wall clock, every ad ready, and no
// log sink (the run counts the lines itself).
std::unique_ptr<Engine> composeScenarioEngine(
    const std::filesystem::path& scenesDir, double dt,
    const std::function<void(ComponentRegistry&)>& registerExtra) {
  EngineRecipe recipe;
  recipe.scenesDir = scenesDir;
  recipe.step = dt;
  recipe.wallClock = fixedWallClock();
  recipe.profile = std::make_unique<MemoryProfileStore>();
  recipe.adsAlwaysReady = true;
  recipe.registerExtra = registerExtra;
  std::string error;  // without a log file the composition cannot fail
  return composeEngine(std::move(recipe), error);
}

}  // namespace

// The initialisers build on one another: the engine needs `scenesDir_`, and `profile_` and
// `query_` need the engine. C++ initialises members in the order they are declared, so the class
// must go on declaring them in that order.
ScenarioFileRun::ScenarioFileRun(std::ostream& out, std::string file,
                                 std::filesystem::path scenesDir, double dt,
                                 const std::function<void(ComponentRegistry&)>& registerExtra)
    : out_(out),
      file_(std::move(file)),
      scenesDir_(std::move(scenesDir)),
      dt_(dt),
      engine_(composeScenarioEngine(scenesDir_, dt, registerExtra)),
      // The store composeScenarioEngine gave the engine.
      profile_(&static_cast<MemoryProfileStore&>(engine_->profileStore())),
      query_(*engine_) {
  engine_->logRecord().listener = [this](std::string_view line, LogLevel) {
    // The lookup uses the view, and a string is built only for a line not yet seen since the last
    // mark.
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
  out_ << shortened(file_ + ':' + std::to_string(line) + ": expected " + expected + ", got " + got)
       << '\n';
}

void ScenarioFileRun::check(bool ok, const std::string& expected, const std::string& got) {
  if (ok) {
    ++passed_;
    return;
  }
  // Nothing is thrown here, so a handler carries on after a failed check and the next line runs.
  ++failed_;
  report(line_, expected, got);
}

void ScenarioFileRun::run() {
  // Read whole first: a FIFO, a device or a folder is refused at once, never waited on.
  std::string text, why;
  const files::Read read = files::readFile(file_, files::FileKind::scenario, text, why);
  if (read != files::Read::ok) {
    ++failed_;
    report(0, "a readable scenario file",
           read == files::Read::missing ? "none at " + quote(file_) : quote(file_) + ": " + why);
    return;
  }
  std::istringstream in(text);
  std::string raw;
  Words words;
  while (std::getline(in, raw)) {
    // Counted before anything can skip or refuse the line, so that reported numbers match the
    // file, starting at 1 and including blank lines.
    ++line_;
    std::string tokenError;
    if (!tokenize(raw, words, tokenError)) {
      ++failed_;
      report(line_, tokenError, quote(raw));
      return;
    }
    if (words.empty()) continue;
    lineText_ = joined(words);
    // Success leaves through `continue`. Each catch only reports and then falls out to the shared
    // end below, which counts one failure and stops, since later lines would run on a state that
    // the failed one did not bring about.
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
  // `from` is limited to the number of words, so a start past the end gives an empty list and not
  // an invalid iterator: three words with `from` 4 yield none.
  return Words(w.begin() + static_cast<std::ptrdiff_t>(std::min(from, w.size())), w.end());
}

void ScenarioFileRun::mark() {
  // The log table belongs to this run and is simply emptied. The other records belong to the
  // engine's services, so their present sizes and totals are noted and later checks count from
  // there.
  logSinceMark_.clear();
  analyticsMark_ = engine_->analyticsService().entries().size();
  linksMark_ = engine_->linksService().opened().size();
  linksAskedMark_ = engine_->linksService().asked().size();
  // Each kind that `expect ad count` accepts has to be listed here, or its count would go on
  // including ads shown before the mark.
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
  // The flag is set only after a successful read; a failed one leaves it false, and the engine
  // keeps the catalog it had.
  engine_->setCatalog(std::move(catalog));
  catalogReady_ = true;
}

void ScenarioFileRun::runFrameCount(std::uint64_t n) {
  requireScene();
  engine_->runFrames(n);
}

void ScenarioFileRun::execute(const Words& w) {
  // findCommand has checked the number of words, so handlers index into `w` without testing its
  // size, except where a command allows several forms.
  const ScenarioCommand& c = findCommand(w, lineText_);
  if (c.needsScene) requireScene();
  (this->*c.handler)(w);
}

// ---- set-up ----------------------------------------------------------------------------------

void ScenarioFileRun::markLine(const Words&) {
  mark();
}

void ScenarioFileRun::seed(const Words& w) {
  // The signed 64-bit `n` holds the whole unsigned 32-bit range, so a negative or too large seed
  // is seen as such before the cast could wrap it.
  long long n = 0;
  if (!parseInt(text(w[1]), n) || n < 0 || n > std::numeric_limits<std::uint32_t>::max())
    lineError("a seed from 0 to 4294967295", quote(w[1].text));
  engine_->seed(static_cast<std::uint32_t>(n));
}

void ScenarioFileRun::step(const Words& w) {
  double d = number(w[1], "dt");
  // Written as a negation so that NaN is refused too; `d <= 0` would let it through.
  if (!(d > 0) || d > kMaxStep)
    lineError("a step above 0 and at most " + general(kMaxStep) + " seconds", quote(w[1].text));
  // The run keeps its own copy of the step because `run` converts seconds into frames with it; the
  // two must change together.
  dt_ = d;
  engine_->setStep(d);
}

void ScenarioFileRun::scenes(const Words& w) {
  std::filesystem::path dir = text(w[1]);
  // A relative folder is taken from the scenario file's own folder and not from the working
  // directory: in t/a.txt, `scenes data` means t/data.
  if (dir.is_relative()) dir = std::filesystem::path(file_).parent_path() / dir;
  scenesDir_ = dir;
  // Clearing the flag forces the new folder's index to be read. Reading it at once, and not at the
  // next `load`, puts the error for a bad folder on this line.
  catalogReady_ = false;
  ensureCatalog();
  engine_->settingsValues() = loadSettings(scenesDir_ / "settings.json");
}

void ScenarioFileRun::clockSet(const Words& w) {
  int f[6];
  if (!parseCivil(text(w[2]), f)) lineError("a time YYYY-MM-DDTHH:MM:SS", quote(w[2].text));
  engine_->setWallClock(ticksFromCivil(f[0], f[1], f[2], f[3], f[4], f[5]));
  // Setting the clock starts a new allowance for `clock advance`.
  clockMoved_ = 0;
}

void ScenarioFileRun::clockAdvance(const Words& w) {
  double s = number(w[2], "clock advance");
  if (s < 0) lineError("0 seconds or more (clock set turns it back)", quote(w[2].text));
  // The limit applies to the sum of all advances since the last setting. It is 3155760000 seconds,
  // so after advances of 3000000000 in all, another 155760000 are accepted and anything more is
  // refused.
  if (s > kMaxClockMove - clockMoved_)
    lineError("clock moves of at most " + general(kMaxClockMove) +
                  " seconds in all since the last clock set",
              quote(w[2].text));
  clockMoved_ += s;
  engine_->advanceWallClock(s);
}

void ScenarioFileRun::adsOutcome(const Words& w) {
  if (w[2].text != "watched" && w[2].text != "closed")
    lineError("watched or closed", quote(w[2].text));
  engine_->adsService().setRewardedWatched(w[2].text == "watched");
}

void ScenarioFileRun::adsReady(const Words& w) {
  AdKind kind = AdKind::Interstitial;
  if (!adKindOf(w[2].text, kind, false))
    lineError("interstitial, rewarded or appopen", quote(w[2].text));
  engine_->adsService().setReady(kind, flag(w[3], "ads ready"));
}

void ScenarioFileRun::profileDelete(const Words& w) {
  // This acts on the very store the engine was given, not on a copy.
  profile_->deleteKey(text(w[2]));
}

void ScenarioFileRun::profileSet(const Words& w) {
  const std::string key = text(w[2]);
  const std::string& type = w[3].text;
  const Words value = tail(w, 4);
  const std::string what = "profile " + quote(key);
  // The type has to be spelled out because the value alone does not settle it: `1` could be an
  // int, a float or a string, and `expect profile` later reads its words by the type stored here.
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

// ---- scenes and time -------------------------------------------------------------------------

void ScenarioFileRun::load(const Words& w) {
  ensureCatalog();
  const std::string name = text(w[1]);
  // The name is looked up first so that the error can list the scenes there are; a scene that is
  // listed but does not load gets the loader's own error below.
  if (engine_->catalog().indexOf(name) < 0) {
    std::string names;
    for (const std::string& n : engine_->catalog().names)
      names += (names.empty() ? "" : ", ") + quote(n);
    lineError("a scene of the index (" + names + ")", quote(name));
  }
  std::string error;
  if (!engine_->loadSceneNow(name, error)) lineError("scene " + quote(name) + " to load", error);
}

void ScenarioFileRun::runSeconds(const Words& w) {
  double s = number(w[1], "run");
  if (s < 0) lineError("0 seconds or more", quote(w[1].text));
  // Seconds become the nearest whole number of frames: with a step of 0.02, `run 0.5` is 25
  // frames. The limit is tested while the count is still a double, before the cast.
  double frames = std::round(s / dt_);
  if (frames > static_cast<double>(kMaxFrames))
    lineError("at most " + decimal(kMaxFrames) + " frames", general(frames) + " frames");
  // At least one frame runs, even when rounding gives none: with a step of 0.02, `run 0.005`
  // rounds to 0 and still plays one.
  runFrameCount(std::max<std::uint64_t>(1, saturatingCast<std::uint64_t>(frames)));
}

void ScenarioFileRun::frames(const Words& w) {
  long long n = 0;
  // Here 0 is accepted and passed on as it is, unlike in `run`, which raises it to one frame. The
  // sign is tested before the cast to unsigned.
  if (!parseInt(text(w[1]), n) || n < 0 || static_cast<std::uint64_t>(n) > kMaxFrames)
    lineError("a frame count from 0 to " + decimal(kMaxFrames), quote(w[1].text));
  runFrameCount(static_cast<std::uint64_t>(n));
}

}  // namespace vel::app

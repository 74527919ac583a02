// The scenario checks (`expect ...`): each counts one check, and a failed one is reported as
// "FILE:LINE: expected ..., got ..." while the file goes on.
#include <algorithm>
#include <string>

#include "app/scenario/scenario_file_run.h"
#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "platform/components/animator.h"
#include "platform/components/audio_source.h"
#include "platform/components/button.h"
#include "platform/components/image.h"
#include "platform/components/input_field.h"
#include "platform/components/text.h"
#include "platform/format.h"

namespace vel::app {

namespace {

std::string count(std::size_t n) {
  return decimal(static_cast<std::int64_t>(n));
}

const char* onOff(bool b) {
  return b ? "true" : "false";
}

// These words are also the scenario's vocabulary: expectSound compares them with the word on the
// line, so a change here must be made in its list of accepted words too.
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

}  // namespace

// ---- the scene -------------------------------------------------------------------------------

void ScenarioFileRun::flagCheck(const Words& w, const std::string& name, bool actual) {
  // The lines that end here have the form `expect NAME TARGET true|false`, so the wanted flag is
  // the fourth word. Callers resolve the target first, and a selector that finds nothing does not
  // get this far.
  const bool want = flag(w[3], "expect " + w[1].text);
  check(actual == want, w[2].text + " " + name + " " + onOff(want), onOff(actual));
}

// Reads the object's own flag only. A child switched on under a hidden parent passes both `expect
// active` with true and `expect visible` with false.
void ScenarioFileRun::expectActive(const Words& w) {
  flagCheck(w, "active", query_.object(w[2].text).activeSelf());
}

void ScenarioFileRun::expectVisible(const Words& w) {
  flagCheck(w, "visible", query_.object(w[2].text).activeInHierarchy());
}

// Looks at the component's own switch, whether or not its object is hidden; `touch` asks for both
// through isActiveAndEnabled.
void ScenarioFileRun::expectEnabled(const Words& w) {
  flagCheck(w, "enabled", query_.component(w[2].text).enabled());
}

// Reads the button's field and tries no click; `press` is the check for whether a click gets
// through.
void ScenarioFileRun::expectInteractable(const Words& w) {
  Button* b = query_.object(w[2].text).get<Button>();
  if (!b) lineError("a Button on " + w[2].text, "none");
  flagCheck(w, "interactable", b->interactable);
}

// The animator flag's name stands between the target and the wanted value, which moves that value
// to the fifth word. flagCheck reads the fourth, so this check does its own comparison.
void ScenarioFileRun::expectFlag(const Words& w) {
  const std::string& sel = w[2].text;
  Animator* a = query_.object(sel).get<Animator>();
  if (!a) lineError("an Animator on " + sel, "none");
  const std::string name = text(w[3]);
  bool want = flag(w[4], "expect flag");
  bool actual = a->getBool(name);
  check(actual == want, sel + " flag " + name + " " + onOff(want), onOff(actual));
}

void ScenarioFileRun::expectText(const Words& w) {
  const std::string& sel = w[2].text;
  GameObject& o = query_.object(sel);
  // An object with both components is judged by its Text; the InputField is looked at only when
  // there is no Text.
  std::string actual;
  if (Text* t = o.get<Text>())
    actual = t->text;
  else if (InputField* f = o.get<InputField>())
    actual = f->text;
  else
    lineError("a Text or InputField on " + sel, "none");
  auto want =
      std::get<std::string>(query_.parseValueAs(ValueKind::String, nullptr, tail(w, 3), sel));
  check(actual == want, sel + " text " + quote(want), quote(actual));
}

void ScenarioFileRun::expectFill(const Words& w) {
  const std::string& sel = w[2].text;
  Image* img = query_.object(sel).get<Image>();
  if (!img) lineError("an Image on " + sel, "none");
  float want = std::get<float>(query_.parseValueAs(ValueKind::Float, nullptr, tail(w, 3), sel));
  // The comparison allows a small difference, because a fill computed in floats seldom equals the
  // decimal written in the file exactly.
  check(nearlyEqual(img->fill(), want), sel + " fill " + general(want), general(img->fill()));
}

void ScenarioFileRun::expectChildren(const Words& w) {
  const std::string& sel = w[2].text;
  std::size_t actual = query_.object(sel).childCount();
  auto want = std::get<std::int32_t>(query_.parseValueAs(ValueKind::Int, nullptr, tail(w, 3), sel));
  // The sign is tested before the cast, which would turn -1 into a huge size_t. A negative count
  // is therefore a failed check, reported with the number as written.
  check(want >= 0 && static_cast<std::size_t>(want) == actual, sel + " children " + decimal(want),
        count(actual));
}

void ScenarioFileRun::expectPosition(const Words& w) {
  const std::string& sel = w[2].text;
  Vec3 actual = query_.object(sel).position();
  Value want = query_.parseValueAs(ValueKind::Vec3, nullptr, tail(w, 3), sel);
  check(SceneQuery::same(actual, want), sel + " position " + plainText(want), plainText(actual));
}

void ScenarioFileRun::expectSound(const Words& w) {
  const std::string& sel = w[2].text;
  AudioSource* a = query_.object(sel).get<AudioSource>();
  if (!a) lineError("an AudioSource on " + sel, "none");
  const std::string& want = w[3].text;
  // The word is validated before the comparison, so a typo such as "play" ends the file as a line
  // error and is not reported as a sound in the wrong state.
  if (want != "playing" && want != "stopped" && want != "paused")
    lineError("playing, stopped or paused", quote(want));
  check(want == soundName(a->state()), sel + " sound " + want, soundName(a->state()));
}

void ScenarioFileRun::expectField(const Words& w) {
  const std::string& sel = w[2].text;
  // One reference serves both sides: it reads the current value and tells the parser what the
  // wanted words mean, so the two Values are of comparable kinds.
  FieldRef ref = query_.field(sel);
  Value actual = query_.read(ref);
  Value want = query_.parseValue(ref, tail(w, 3));
  check(SceneQuery::same(actual, want), sel + " " + describe(want, ref.field),
        describe(actual, ref.field));
}

void ScenarioFileRun::expectPending(const Words& w) {
  const std::string& sel = w[2].text;
  Component& c = query_.component(sel);
  const std::string& op = w[3].text;
  // The operation's name is checked against the class binding first; a misspelt one could
  // otherwise pass unnoticed as having 0 pending calls.
  if (!c.classBinding().operation(op))
    lineError("an operation of " + c.classBinding().typeName, quote(op));
  auto want = std::get<std::int32_t>(query_.parseValueAs(ValueKind::Int, nullptr, tail(w, 4), sel));
  int actual = c.pendingCalls(op);
  check(actual == want, sel + " pending " + op + " " + decimal(want), decimal(actual));
}

// ---- what was recorded -------------------------------------------------------------------------

void ScenarioFileRun::expectLogCount(const Words& w) {
  const std::string line = text(w[3]);
  auto want =
      std::get<std::int32_t>(query_.parseValueAs(ValueKind::Int, nullptr, tail(w, 4), "log count"));
  // The table holds only lines logged since the last mark, keyed by their full text. A line that
  // was not logged has no entry and counts as 0, so expecting 0 works as "not at all".
  auto it = logSinceMark_.find(line);
  int actual = it == logSinceMark_.end() ? 0 : it->second;
  check(actual == want, "log " + quote(line) + " " + decimal(want) + " times", decimal(actual));
}

void ScenarioFileRun::expectLog(const Words& w) {
  const std::string line = text(w[2]);
  // The whole line has to match: with "door opened" logged, expecting "door" fails.
  check(logSinceMark_.count(line) > 0, "log " + quote(line), "no such line");
}

void ScenarioFileRun::expectNoLog(const Words& w) {
  const std::string line = text(w[2]);
  auto it = logSinceMark_.find(line);
  int n = it == logSinceMark_.end() ? 0 : it->second;
  check(n == 0, "no log " + quote(line), decimal(n) + (n == 1 ? " line" : " lines"));
}

void ScenarioFileRun::expectScene(const Words& w) {
  const std::string want = text(w[2]);
  // This check copes with having no scene at all: it then fails with "no scene" and the file goes
  // on.
  Scene* s = engine_->scene();
  check(s && s->name == want, "scene " + quote(want), s ? quote(s->name) : "no scene");
}

void ScenarioFileRun::expectTimescale(const Words& w) {
  float want =
      std::get<float>(query_.parseValueAs(ValueKind::Float, nullptr, tail(w, 2), "timescale"));
  float actual = engine_->timeScale();
  check(nearlyEqual(actual, want), "timescale " + general(want), general(actual));
}

void ScenarioFileRun::expectProfile(const Words& w) {
  const std::string key = text(w[2]);
  // Looks into the stored entries directly and not through the getters, whose fallback would hide
  // the difference between a missing key and a stored value.
  const auto& entries = profile_->entries();
  auto it = entries.find(key);
  // Only the bare word means a missing key. In quotes, "absent" is ordinary text, so a stored
  // string of that very value can still be expected.
  const bool wantAbsent = !w[3].quoted && w[3].text == "absent";
  const std::string subject = "profile " + quote(key) + " ";
  // A missing key is settled here, before `it` is dereferenced below: the check passes if absence
  // was wanted and otherwise fails, naming the value the line asked for.
  if (it == entries.end())
    return check(wantAbsent, subject + (w[3].quoted ? quote(w[3].text) : w[3].text), "absent");
  Value actual = std::visit([](const auto& v) { return Value{v}; }, it->second);
  if (wantAbsent) return check(false, subject + "absent", describe(actual, nullptr));
  // The type of the stored entry decides how the wanted words are read. For `3` on the line, a
  // stored int is compared with the integer 3, a stored float with 3.0 and a stored string with
  // the text "3".
  ValueKind kind = std::holds_alternative<std::int32_t>(actual) ? ValueKind::Int
                   : std::holds_alternative<float>(actual)      ? ValueKind::Float
                                                                : ValueKind::String;
  Value want = query_.parseValueAs(kind, nullptr, tail(w, 3), "profile " + quote(key));
  check(SceneQuery::same(actual, want), subject + describe(want, nullptr),
        describe(actual, nullptr));
}

void ScenarioFileRun::expectLink(const Words& w) {
  const std::string url = text(w[2]);
  // What was opened, not what was asked for: a refused address was never opened.
  const RecordingLinks& links = engine_->linksService();
  const auto& opened = links.opened();
  std::string seen;
  bool found = false;
  // The scan starts at the index saved by the last mark, so earlier links neither satisfy the
  // check nor show up in its report. It does not stop at a match, because `seen` lists everything
  // opened.
  for (std::size_t i = linksMark_; i < opened.size(); ++i) {
    found = found || opened[i] == url;
    seen += (seen.empty() ? "" : ", ") + quote(opened[i]);
  }
  // Addresses that were asked for but are not among those opened since the mark go into the report
  // as refused. They explain a failure and cannot make the check pass, since `found` is already
  // settled.
  const auto& asked = links.asked();
  for (std::size_t i = linksAskedMark_; i < asked.size(); ++i)
    if (std::find(opened.begin() + static_cast<std::ptrdiff_t>(linksMark_), opened.end(),
                  asked[i]) == opened.end())
      seen += (seen.empty() ? "" : ", ") + quote(asked[i]) + " (refused)";
  check(found, "link " + quote(url), seen.empty() ? "none" : seen);
}

void ScenarioFileRun::expectAdBanner(const Words& w) {
  if (w[3].text != "shown" && w[3].text != "hidden") lineError("shown or hidden", quote(w[3].text));
  // This is the banner's state at this moment; unlike the ad counts, it does not depend on the
  // last mark.
  const char* actual = engine_->adsService().bannerShown() ? "shown" : "hidden";
  check(w[3].text == actual, "ad banner " + w[3].text, actual);
}

void ScenarioFileRun::expectAdCount(const Words& w) {
  // The initial value is only a placeholder, replaced by adKindOf or abandoned with the line
  // error. The `true` admits "mrec", which `ads ready` does not accept.
  AdKind kind = AdKind::Interstitial;
  if (!adKindOf(w[3].text, kind, true))
    lineError("interstitial, rewarded, mrec or appopen", quote(w[3].text));
  auto want =
      std::get<std::int32_t>(query_.parseValueAs(ValueKind::Int, nullptr, tail(w, 4), "ad count"));
  // The service's count is a running total, so the total saved at the last mark is taken off: 5
  // shown now and 3 at the mark make 2.
  int actual = engine_->adsService().shownCount(kind) - adsMark_[static_cast<int>(kind)];
  check(actual == want, "ad count " + w[3].text + " " + decimal(want), decimal(actual));
}

// Counts the entries since the last mark that have this exact name. A negative `status` accepts
// any; otherwise it is the number of a Progression value. Events are always asked for with -1, so
// their status plays no part.
int ScenarioFileRun::analyticsCount(bool progression, int status, const std::string& name) const {
  const auto& entries = engine_->analyticsService().entries();
  int n = 0;
  for (std::size_t i = analyticsMark_; i < entries.size(); ++i) {
    const auto& e = entries[i];
    if (e.progression == progression && e.name == name &&
        (status < 0 || static_cast<int>(e.status) == status))
      ++n;
  }
  return n;
}

void ScenarioFileRun::expectAnalyticsCount(const Words& w) {
  if (w[3].text != "event" && w[3].text != "progression")
    lineError("event or progression", quote(w[3].text));
  const std::string name = text(w[4]);
  auto want = std::get<std::int32_t>(
      query_.parseValueAs(ValueKind::Int, nullptr, tail(w, 5), "analytics count"));
  // With -1 as the status, a progression's start, completion and failure are added together: one
  // start and one completion of the same name count as 2.
  int actual = analyticsCount(w[3].text == "progression", -1, name);
  check(actual == want, "analytics count " + w[3].text + " " + quote(name) + " " + decimal(want),
        decimal(actual));
}

void ScenarioFileRun::expectAnalyticsEvent(const Words& w) {
  const std::string name = text(w[3]);
  // One matching event since the mark is enough; how many there were is left to `expect analytics
  // count`.
  check(analyticsCount(false, -1, name) > 0, "analytics event " + quote(name), "none");
}

void ScenarioFileRun::expectAnalyticsProgression(const Words& w) {
  const std::string& st = w[3].text;
  // Each accepted word sets the status and any other ends the line, so this initial value is not
  // used for a misspelt one.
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
  check(analyticsCount(true, static_cast<int>(status), name) > 0,
        "analytics progression " + st + " " + quote(name), "none");
}

}  // namespace vel::app

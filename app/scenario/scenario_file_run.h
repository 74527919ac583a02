// One scenario file run in its own engine, line by line. Each line is routed through the
// command table (scenario_commands.cpp) to one handler below.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/option_checks.h"
#include "app/scenario/scenario_commands.h"
#include "app/scenario/scenario_query.h"
#include "app/scenario/scenario_tokens.h"
#include "engine/services/recording_services.h"

namespace vel {
class Engine;
class ComponentRegistry;
class MemoryProfileStore;
}  // namespace vel

namespace vel::app {

class ScenarioFileRun {
 public:
  ScenarioFileRun(std::ostream& out, std::string file, std::filesystem::path scenesDir, double dt,
                  const std::function<void(ComponentRegistry&)>& registerExtra);
  ~ScenarioFileRun();
  ScenarioFileRun(const ScenarioFileRun&) = delete;
  ScenarioFileRun& operator=(const ScenarioFileRun&) = delete;

  // Runs the file to its end or to its first failing line.
  void run();
  int passed() const { return passed_; }
  int failed() const { return failed_; }

 private:
  using Words = std::vector<Token>;
  friend const std::vector<ScenarioCommand>& scenarioCommands();

  void execute(const Words& w);

  // Set-up (scenario_file_run.cpp)
  void profileSet(const Words& w);
  void profileDelete(const Words& w);
  void seed(const Words& w);
  void step(const Words& w);
  void clockSet(const Words& w);
  void clockAdvance(const Words& w);
  void adsReady(const Words& w);
  void adsOutcome(const Words& w);
  void markLine(const Words& w);
  void scenes(const Words& w);
  // Scenes and time
  void load(const Words& w);
  void runSeconds(const Words& w);
  void frames(const Words& w);
  // Actions (scenario_actions.cpp)
  void call(const Words& w);
  void set(const Words& w);
  void press(const Words& w);
  void type(const Words& w);
  void touch(const Words& w);  // touch and leave
  void axis(const Words& w);
  void key(const Words& w);
  void activate(const Words& w);
  void enable(const Words& w);
  void spawn(const Words& w);
  void place(const Words& w);
  void dump(const Words& w);
  // Checks of the scene (scenario_checks.cpp)
  void expectActive(const Words& w);
  void expectVisible(const Words& w);
  void expectEnabled(const Words& w);
  void expectText(const Words& w);
  void expectFill(const Words& w);
  void expectInteractable(const Words& w);
  void expectField(const Words& w);
  void expectChildren(const Words& w);
  void expectPosition(const Words& w);
  void expectFlag(const Words& w);
  void expectSound(const Words& w);
  void expectPending(const Words& w);
  // Checks of what was recorded since the last mark
  void expectProfile(const Words& w);
  void expectScene(const Words& w);
  void expectTimescale(const Words& w);
  void expectLogCount(const Words& w);
  void expectLog(const Words& w);
  void expectNoLog(const Words& w);
  void expectAnalyticsCount(const Words& w);
  void expectAnalyticsEvent(const Words& w);
  void expectAnalyticsProgression(const Words& w);
  void expectAdBanner(const Words& w);
  void expectAdCount(const Words& w);
  void expectLink(const Words& w);

  // Counts one check and reports it when it failed.
  void check(bool ok, const std::string& expected, const std::string& got);
  void report(int line, const std::string& expected, const std::string& got);
  // Checks a flag of the object or component `w[2]` against the flag word `w[3]`.
  void flagCheck(const Words& w, const std::string& name, bool actual);
  // How many analytics entries since the mark have this name (and status, unless < 0).
  int analyticsCount(bool progression, int status, const std::string& name) const;
  void requireScene() const;
  // "interstitial", "rewarded", "appopen" (and "mrec" with `withMrec`) as an ad kind.
  static bool adKindOf(std::string_view s, AdKind& kind, bool withMrec);
  std::string text(const Token& t) const { return query_.substitute(t); }
  bool flag(const Token& t, const std::string& what) const;
  double number(const Token& t, const std::string& what) const;
  Words tail(const Words& w, std::size_t from) const;
  void mark();
  void ensureCatalog();
  void runFrameCount(std::uint64_t n);

  std::ostream& out_;
  std::string file_;
  std::filesystem::path scenesDir_;
  double dt_;
  std::unique_ptr<Engine> engine_;
  MemoryProfileStore* profile_ = nullptr;
  SceneQuery query_;
  int line_ = 0;
  std::string lineText_;
  int passed_ = 0;
  int failed_ = 0;
  bool catalogReady_ = false;
  double clockMoved_ = 0;  // seconds of `clock advance` since the last `clock set`

  // What happened since the last mark.
  std::map<std::string, int, std::less<>> logSinceMark_;
  std::size_t analyticsMark_ = 0;
  std::size_t linksMark_ = 0;       // links opened before the mark
  std::size_t linksAskedMark_ = 0;  // links asked for (refused ones too) before the mark
  std::map<int, int> adsMark_;
};

}  // namespace vel::app

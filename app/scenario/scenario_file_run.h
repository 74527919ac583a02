// One scenario file run in its own engine: set-up, time, actions and checks, line by line.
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

#include "app/scenario/scenario_query.h"
#include "app/scenario/scenario_tokens.h"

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

  void execute(const Words& w);
  void setUp(const Words& w);
  void timeAndScenes(const Words& w);
  void action(const Words& w);
  void expect(const Words& w);
  void expectRecorded(const Words& w);

  // Counts one check and reports it when it failed.
  void check(bool ok, const std::string& expected, const std::string& got);
  void report(int line, const std::string& expected, const std::string& got);
  // Fails the line unless it has between `min` and `max` words.
  void arity(const Words& w, std::size_t min, std::size_t max, const char* usage) const;
  void requireScene() const;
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
  std::size_t linksMark_ = 0;
  std::map<int, int> adsMark_;
};

}  // namespace vel::app

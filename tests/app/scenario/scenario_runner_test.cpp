// The scenario runner end to end: files run in-process against a small probe scene, with the
// exact report lines, the summary and the exit status checked.
#include "app/scenario/scenario_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/registry.h"
#include "platform/components/animator.h"
#include "platform/components/collider.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/services.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

// A component whose operations reach every service the runner observes.
class ScenarioProbe : public Component {
  VEL_COMPONENT(ScenarioProbe)
 public:
  std::int32_t count = 0;
  // A scenario compares this with 0.50001 and passes, so a check on a float field allows a small
  // difference.
  float ratio = 0.5f;
  std::string label = "start";
  GameObject* target = nullptr;
  std::vector<std::int32_t> list = {1, 2, 3};
  // Counts the contacts open now, not all there ever were: an enter adds one and an exit takes it
  // off, so a touch followed by its leave ends at 0.
  std::int32_t touches = 0;
  std::string lastTag;

  void Tick() { ++count; }
  // The delayed call goes by name, so "Tick" has to match the string bound in bindings(). One
  // second is 60 steps of 1/60 s: after run 0.99, which is 59 whole frames, the call is still
  // pending, and one more frame delivers it.
  void Later() { invokeAfter("Tick", 1); }
  void Add(std::int32_t n) { count += n; }
  void Say(std::string line) { log(line); }
  void Track(std::string name) {
    eventAnalytics().record(name);
    progressionAnalytics().record(Progression::Complete, name);
  }
  // The interstitial is asked for only when the service says it is ready: with "ads ready
  // interstitial false" its count stays 0 while the rewarded count rises to 1. The rewarded
  // outcome reaches a scenario through label.
  void ShowAds() {
    ads().showTopBanner();
    if (ads().interstitialReady()) ads().showInterstitial();
    ads().showRewarded([this](bool watched) { label = watched ? "watched" : "closed"; });
  }
  void Open(std::string url) { links().openWebPage(url); }
  void Flag() {
    if (auto* a = object().get<Animator>()) a->setBool("Moving", true);
  }
  void Boom() { throw std::runtime_error("boom"); }
  // target keeps its old value after the destroy, since nothing here clears it. The test of
  // removed objects needs that to see how the runner reads a reference whose object has gone.
  void Drop() {
    if (target) scene::destroy(*target);
  }
  void onTriggerEnter(Collider& other) override {
    ++touches;
    lastTag = other.object().tag();
  }
  void onTriggerExit(Collider&) override { --touches; }
};

// Scenario files and the scene JSON reach the probe by these strings, not by the C++ names, so a
// member left out of the table would be refused as no field or operation of ScenarioProbe. The
// table is built on the first call and kept for later ones.
const ClassBinding& ScenarioProbe::bindings() {
  static const ClassBinding table = BindingBuilder<ScenarioProbe>("ScenarioProbe")
                                        .field("count", &ScenarioProbe::count)
                                        .field("ratio", &ScenarioProbe::ratio)
                                        .field("label", &ScenarioProbe::label)
                                        .field("target", &ScenarioProbe::target)
                                        .field("list", &ScenarioProbe::list)
                                        .field("touches", &ScenarioProbe::touches)
                                        .field("lastTag", &ScenarioProbe::lastTag)
                                        .op("Tick", &ScenarioProbe::Tick)
                                        .op("Later", &ScenarioProbe::Later)
                                        .op("Add", &ScenarioProbe::Add)
                                        .op("Say", &ScenarioProbe::Say)
                                        .op("Track", &ScenarioProbe::Track)
                                        .op("ShowAds", &ScenarioProbe::ShowAds)
                                        .op("Open", &ScenarioProbe::Open)
                                        .op("Flag", &ScenarioProbe::Flag)
                                        .op("Boom", &ScenarioProbe::Boom)
                                        .op("Drop", &ScenarioProbe::Drop)
                                        .build();
  return table;
}

// The tests rely on details of this tree: Target has two children, the second inactive; two Text
// components make a bare "Text" selector ambiguous; there is no Camera; and only Root has a
// collider, so a touch with Target is refused. A change here changes expected messages and counts.
constexpr const char* kScene = R"({
  "objects": [
    {
      "name": "Root",
      "components": [
        {"type": "ScenarioProbe", "target": "/Root/Target"},
        {"type": "Animator"},
        {"type": "BoxCollider"}
      ],
      "children": [
        {"name": "Target", "children": [{"name": "A"}, {"name": "B", "active": false}]},
        {"name": "Label", "components": [{"type": "Text", "text": "count=0"}]},
        {"name": "Other", "components": [{"type": "Text", "text": "other"}]}
      ]
    }
  ]
})";

// Sets up a folder with a scene index and the probe scene; run() then writes a scenario, executes
// it and hands back the full report. A test may replace the scene file before run(), since it is
// read when the scenario loads it.
class ScenarioRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests of this fixture running at the same time in
    // separate processes do not delete each other's files.
    dir_ = fs::path(::testing::TempDir()) /
           ("scenario_runner_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left; an old pipe.scn, for one, would make the
    // mkfifo call fail.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "scenes");
    write(dir_ / "scenes" / "index.json",
          R"({"scenes": [{"name": "Probe", "file": "probe.json"}]})");
    write(dir_ / "scenes" / "probe.json", kScene);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary that dies at the end of the statement, so the text is flushed and
  // the file closed before the runner opens it. The folder must exist already.
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

  // Writes `body` as NAME.scn and runs it; returns the runner's report including the summary.
  std::string run(const std::string& body, int* status = nullptr, const std::string& name = "t") {
    const fs::path file = dir_ / (name + ".scn");
    write(file, body);
    std::ostringstream out;
    ScenarioRunner runner(out, dir_ / "scenes", 1.0 / 60.0);
    // Must be set before runFile: the scene names the type ScenarioProbe, which has to be
    // registered when the scene loads.
    runner.registerExtra = [](ComponentRegistry& r) { r.add<ScenarioProbe>(); };
    runner.runFile(file.string());
    // finish() writes the summary line as well as giving the exit status, so it has to come before
    // out.str() is read, or the report would lack its end.
    int exit = runner.finish();
    if (status) *status = exit;
    return out.str();
  }
  std::string path(const std::string& name = "t") const {
    return (dir_ / (name + ".scn")).string();
  }

  fs::path dir_;
};

TEST_F(ScenarioRunnerTest, PassingFileCoversTheLanguage) {
  int status = -1;
  // Only the 32 lines that begin with expect add to the passed count here; the set-up and action
  // lines do not. Some values traced: Add 4 takes count from 0 to 4, the quoted label then becomes
  // "level 4", and the delayed Tick makes count 5. target/1 is B, as children are numbered from 0.
  // The closing dt 0.5 and run 1 ask for two frames.
  const std::string report = run(R"(# set-up before the scene
profile set "Level" int 3
load "Probe"
expect scene "Probe"
expect field ScenarioProbe.count 0
call ScenarioProbe Add 4
expect field ScenarioProbe.count 4
set ScenarioProbe.label "level ${ScenarioProbe.count}"   # substitution in quoted values
expect field ScenarioProbe.label "level 4"
set ScenarioProbe.list[2] 30
expect field ScenarioProbe.list[2] 30
expect field ScenarioProbe.ratio 0.50001
expect children ScenarioProbe.target 2
expect visible ScenarioProbe.target/1 false
expect active /Root/Target/A true
set ScenarioProbe.lastTag "other"
expect text /Root/Other =ScenarioProbe.lastTag
expect profile Level 3

# delayed calls: 1 s is exactly 60 frames of 1/60 s
call ScenarioProbe Later
expect pending ScenarioProbe Tick 1
run 0.99
expect field ScenarioProbe.count 4
frames 1
expect field ScenarioProbe.count 5
expect pending ScenarioProbe Tick 0

# log lines, analytics, ads and links count from the last mark
call ScenarioProbe Say "before"
mark
expect nolog "before"
call ScenarioProbe Say "after"
call ScenarioProbe Say "after"
expect log "after"
expect log count "after" 2
call ScenarioProbe Track "Level Complete 3"
expect analytics event "Level Complete 3"
expect analytics progression complete "Level Complete 3"
expect analytics count event "Level Complete 3" 1
ads ready interstitial false
ads outcome closed
call ScenarioProbe ShowAds
expect ad banner shown
expect ad count interstitial 0
expect ad count rewarded 1
expect field ScenarioProbe.label "closed"
call ScenarioProbe Open "https://example.org/a"
expect link "https://example.org/a"
mark
expect analytics count progression "Level Complete 3" 0

# triggers with a spawned stand-in, animator flags
spawn /Deer "Animal" 1 0 1
touch /Root /Deer
expect field ScenarioProbe.touches 1
expect field ScenarioProbe.lastTag "Animal"
leave /Root /Deer
expect field ScenarioProbe.touches 0
call ScenarioProbe Flag
expect flag /Root Moving true
expect flag /Root Dead false
# a throwing operation is contained by the engine
call ScenarioProbe Boom
dt 0.5
run 1
)",
                                 &status);
  EXPECT_EQ(report, "ok " + path() + "\n32 passed, 0 failed\n");
  EXPECT_EQ(status, 0);
}

// A contact needs a live collider on both sides, as in the physics.
TEST_F(ScenarioRunnerTest, TouchWithADisabledOrHiddenColliderDeliversNothing) {
  // A touch with a collider that is off is no error, as the file goes on; it just delivers no
  // enter event. Each case is undone before the next. The last touch is the control: with
  // everything on, touches becomes 1, so the zeros before it come from the disabled state and not
  // from a touch that never works.
  const std::string report = run(R"(load "Probe"
spawn /Deer "Animal"
enable /Deer:BoxCollider false
touch /Root /Deer
expect field ScenarioProbe.touches 0
enable /Deer:BoxCollider true
activate /Deer false
touch /Root /Deer
expect field ScenarioProbe.touches 0
activate /Deer true
enable /Root:BoxCollider false
touch /Root /Deer
expect field ScenarioProbe.touches 0
enable /Root:BoxCollider true
touch /Root /Deer
expect field ScenarioProbe.touches 1
)");
  EXPECT_EQ(report, "ok " + path() + "\n4 passed, 0 failed\n");
}

// The check looks at what was opened: an address the game asked for and the links refused
// fails it, and the report names it as refused.
TEST_F(ScenarioRunnerTest, ExpectLinkFailsForARefusedAddress) {
  int status = 0;
  const std::string report = run(R"(load "Probe"
call ScenarioProbe Open "file:///etc/passwd"
expect link "file:///etc/passwd"
)",
                                 &status);
  EXPECT_EQ(report, path() +
                        ":3: expected link \"file:///etc/passwd\", got \"file:///etc/passwd\" "
                        "(refused)\nFAIL " +
                        path() + "\n0 passed, 1 failed\n");
  EXPECT_EQ(status, 1);
}

// Once the target is removed at the end of the frame, the reference dangles: the runner reads
// it as null instead of touching freed memory, in checks and in dumps alike.
TEST_F(ScenarioRunnerTest, ReferencesToRemovedObjectsReadAsNull) {
  // The frame between Drop and the check is needed because the destroyed object stays until the
  // frame ends. dump prints but is no check, hence 1 passed.
  const std::string report = run(
      "load \"Probe\"\ncall ScenarioProbe Drop\nframes 1\nexpect field ScenarioProbe.target null\n"
      "dump /Root\n");
  // Shows first that the dump reached the probe; otherwise an empty dump would also satisfy the
  // check that the old path is absent.
  EXPECT_THAT(report, ::testing::HasSubstr("\"type\": \"ScenarioProbe\""));
  EXPECT_THAT(report, ::testing::HasSubstr("\"target\": null"));
  EXPECT_THAT(report, ::testing::Not(::testing::HasSubstr("/Root/Target")));
  EXPECT_THAT(report, ::testing::EndsWith("ok " + path() + "\n1 passed, 0 failed\n"));
}

TEST_F(ScenarioRunnerTest, FailedChecksAreReportedAndTheFileGoesOn) {
  int status = -1;
  const std::string report = run(R"(load "Probe"
expect field ScenarioProbe.count 1
expect text /Root/Label "count=1"
expect active /Root/Target/B true
expect profile "Cash" 10
expect log "never"
expect ad count interstitial 2
expect position /Root/Target 0 1 0
expect field ScenarioProbe.count 0
)",
                                 &status);
  const std::string f = path();
  EXPECT_EQ(report, f + ":2: expected ScenarioProbe.count 1, got 0\n" + f +
                        ":3: expected /Root/Label text \"count=1\", got \"count=0\"\n" + f +
                        ":4: expected /Root/Target/B active true, got false\n" + f +
                        ":5: expected profile \"Cash\" 10, got absent\n" + f +
                        ":6: expected log \"never\", got no such line\n" + f +
                        ":7: expected ad count interstitial 2, got 0\n" + f +
                        ":8: expected /Root/Target position 0 1 0, got 0 0 0\n" + "FAIL " + f +
                        "\n1 passed, 7 failed\n");
  EXPECT_EQ(status, 1);
}

TEST_F(ScenarioRunnerTest, PressFailsOnHiddenOrLockedButtons) {
  // Replaces the scene written by SetUp, in time because run() loads it only later. Under Hidden
  // the button's own object is active and just its parent is not, so press has to look further up
  // than the button.
  write(dir_ / "scenes" / "probe.json", R"({"objects": [
    {"name": "Hidden", "active": false, "children": [{"name": "Go", "components": [{"type": "Button"}]}]},
    {"name": "Locked", "components": [{"type": "Button", "interactable": false}]},
    {"name": "Go", "components": [{"type": "Button"}]}
  ]})");
  // press counts as a check as well as an action: the two refusals do not end the file, and the
  // third press gives the 1 passed.
  const std::string report = run("load \"Probe\"\npress /Hidden/Go\npress /Locked\npress /Go\n");
  const std::string f = path();
  EXPECT_EQ(report, f + ":2: expected /Hidden/Go clickable, got not active in the hierarchy\n" + f +
                        ":3: expected /Locked clickable, got not interactable\n" + "FAIL " + f +
                        "\n1 passed, 2 failed\n");
}

// Each bad line is one failed check and ends its file: the check after it never counts.
TEST_F(ScenarioRunnerTest, ErrorsNameTheLineAndStopTheFile) {
  struct Case {
    std::string line;
    std::string message;
  };
  // Messages are compared in full, so a new command in the runner's list means changing the first
  // entry, and a new kind of check means changing the entry for a bare expect.
  const Case cases[] = {
      {"frobnicate 3",
       "expected a command (profile, seed, dt, clock, ads, mark, scenes, load, run, frames, call, "
       "set, press, type, touch, leave, axis, key, activate, enable, spawn, place, expect, dump), "
       "got \"frobnicate\""},
      {"expect active /Nope true", "expected an object at /Nope, got no root object \"Nope\""},
      {"expect active /Root/Targt true",
       "expected an object at /Root/Targt, got no child \"Targt\" of /Root"},
      {"expect active ScenarioProbe.target/7 true",
       "expected child 7 of /Root/Target, got 2 children"},
      {"expect field ScenarioProbe.count abc",
       "expected an integer for ScenarioProbe.count, got \"abc\""},
      {"expect field ScenarioProbe.list[3] 1",
       "expected an index below 3 into ScenarioProbe.list, got 3"},
      {"expect field ScenarioProbe.list 1",
       "expected an element [N] of the array ScenarioProbe.list, got no index"},
      {"expect field ScenarioProbe.nope 1", "expected a field of ScenarioProbe, got \"nope\""},
      {"expect enabled Text true", "expected one Text in the scene, got 2"},
      {"expect enabled Camera true", "expected one Camera in the scene, got none"},
      {"expect enabled Wombat true", "expected a component type, got \"Wombat\""},
      {"expect active ScenarioProbe.count true",
       "expected an object or component reference at ScenarioProbe.count, got a int field"},
      {"call ScenarioProbe Nope", "expected an operation of ScenarioProbe, got \"Nope\""},
      {"call ScenarioProbe Add", "expected an argument for ScenarioProbe.Add, got none"},
      {"call ScenarioProbe Tick 3", "expected no argument for ScenarioProbe.Tick, got \"3\""},
      {"set ScenarioProbe.label \"${ScenarioProbe.nope}\"",
       "expected a field of ScenarioProbe, got \"nope\""},
      {"run -1", "expected 0 seconds or more, got \"-1\""},
      {"clock set 2026-02-30T10:00:00",
       "expected a time YYYY-MM-DDTHH:MM:SS, got \"2026-02-30T10:00:00\""},
      {"expect text /Root/Label \"open",
       "expected a closing quote, got \"expect text /Root/Label \\\"open\""},
      {"touch /Root /Root/Target", "expected a collider on /Root/Target, got none"},
      {"touch /Root/Target /Root", "expected a collider on /Root/Target, got none"},
      {"spawn /Root \"Animal\"", "expected a new root name, got \"/Root\", which exists"},
      {"expect visible /Root",
       "expected \"expect visible OBJECT true|false\", got \"expect visible /Root\""},
      {"load \"Nowhere\"", "expected a scene of the index (\"Probe\"), got \"Nowhere\""},
      // Words that lead to other commands say which may follow them.
      {"clock rewind 3", "expected clock set or advance, got \"rewind\""},
      {"expect ad shown", "expected expect ad banner or count, got \"shown\""},
      {"expect",
       "expected expect active, visible, enabled, text, fill, interactable, field, "
       "children, position, flag, sound, profile, scene, timescale, pending, log, "
       "nolog, analytics, ad or link, got nothing"},
      {"expect log count \"x\"",
       "expected \"expect log count \\\"LINE\\\" N\", got "
       "\"expect log count \\\"x\\\"\""},
      {"profile set \"K\" int",
       "expected \"profile set KEY int|float|string VALUE\", got "
       "\"profile set \\\"K\\\" int\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int status = 0;
    const std::string report =
        run("load \"Probe\"\n" + c.line + "\nexpect scene \"Probe\"\n", &status);
    EXPECT_EQ(report, path() + ":2: " + c.message + "\nFAIL " + path() + "\n0 passed, 1 failed\n");
    EXPECT_EQ(status, 1);
  }
}

// Numbers and selectors from a hostile file are bounded where they enter: no deep recursion,
// no float too large for the integer or float it becomes.
TEST_F(ScenarioRunnerTest, HostileNumbersAndSelectorsAreRefusedWhereTheyEnter) {
  // One repeat holds two OWNER: steps, "/Root:" and "ScenarioProbe.target:", so 5000 repeats make
  // the 10000 steps named in the message, far past the limit of 16.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "/Root:ScenarioProbe.target:";
  // The numbers are well formed; what fails is the range or type they are meant for. 1e30 is whole
  // but too large for a 32-bit integer, 1e300 is beyond the largest float of about 3.4e38, and run
  // 1e300 at 60 frames a second comes to 6E+301 frames.
  const std::string cases[][2] = {
      {"expect active " + deep + "ScenarioProbe true",
       "expected a selector of at most 16 OWNER: steps, got 10000 steps"},
      {"dt 1e38", "expected a step above 0 and at most 1 seconds, got \"1e38\""},
      {"clock advance 1e300",
       "expected clock moves of at most 3.15576E+09 seconds in all since the last clock set, got "
       "\"1e300\""},
      {"set ScenarioProbe.ratio 1e300",
       "expected a number within the float range for ScenarioProbe.ratio, got \"1e300\""},
      {"set ScenarioProbe.count 1e30", "expected an integer for ScenarioProbe.count, got \"1e30\""},
      {"call ScenarioProbe Add 1e30", "expected an integer for ScenarioProbe.Add, got \"1e30\""},
      {"axis Horizontal 1e300",
       "expected a number within the float range for axis Horizontal, got \"1e300\""},
      {"run 1e300", "expected at most 10000000 frames, got 6E+301 frames"},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line.substr(0, 60));
    const std::string report = run("load \"Probe\"\n" + line + "\nexpect scene \"Probe\"\n");
    EXPECT_EQ(report, path() + ":2: " + message + "\nFAIL " + path() + "\n0 passed, 1 failed\n");
  }
  // Clock moves add up to the bound; a clock set starts the count again.
  const std::string report =
      run("clock advance 3e9\nclock set 2027-01-01T00:00:00\nclock advance 3e9\nclock advance "
          "3e9\n");
  EXPECT_EQ(report, path() +
                        ":4: expected clock moves of at most 3.15576E+09 seconds in all since the "
                        "last clock set, got \"3e9\"\nFAIL " +
                        path() + "\n0 passed, 1 failed\n");
}

TEST_F(ScenarioRunnerTest, SelectorsNeedALoadedScene) {
  const std::string report = run("expect active /Root true\n");
  EXPECT_EQ(report, path() + ":1: expected a loaded scene (load one first), got none\nFAIL " +
                        path() + "\n0 passed, 1 failed\n");
}

TEST_F(ScenarioRunnerTest, EveryFileGetsAFreshEngineAndTheSummaryAddsUp) {
  std::ostringstream out;
  // One runner takes three files here, while run() makes a new one for each file. Only this way
  // could state carried from file to file show up.
  ScenarioRunner runner(out, dir_ / "scenes", 1.0 / 60.0);
  runner.registerExtra = [](ComponentRegistry& r) { r.add<ScenarioProbe>(); };
  // Leaves Cash at 5 and count at 2, the values b.scn would meet if the profile or the scene
  // outlived the file. Adds 2 passed.
  write(dir_ / "a.scn",
        "profile set Cash int 5\nload \"Probe\"\ncall ScenarioProbe Add 2\n"
        "expect field ScenarioProbe.count 2\nexpect profile Cash 5\n");
  // The first two checks want the untouched state and pass; the last is false. That brings the
  // totals to 4 passed and 1 failed.
  write(dir_ / "b.scn",
        "expect profile Cash absent\nload \"Probe\"\nexpect field ScenarioProbe.count 0\n"
        "expect field ScenarioProbe.count 9\n");
  EXPECT_TRUE(runner.runFile((dir_ / "a.scn").string()));
  EXPECT_FALSE(runner.runFile((dir_ / "b.scn").string()));
  // A file that cannot be opened counts as one failed check, so a mistyped name cannot end in a
  // pass with nothing checked.
  EXPECT_FALSE(runner.runFile((dir_ / "missing.scn").string()));
  EXPECT_EQ(runner.finish(), 1);
  const std::string a = (dir_ / "a.scn").string();
  const std::string b = (dir_ / "b.scn").string();
  const std::string m = (dir_ / "missing.scn").string();
  EXPECT_EQ(out.str(), "ok " + a + "\n" + b + ":4: expected ScenarioProbe.count 9, got 0\nFAIL " +
                           b + "\n" + m + ":0: expected a readable scenario file, got none at \"" +
                           m + "\"\nFAIL " + m + "\n4 passed, 2 failed\n");
}

// A scenario file that is no regular file fails at once with its reason, never waited on or
// read for ever: nothing of it counts as passed.
TEST_F(ScenarioRunnerTest, WhatIsNoRegularFileFailsWithoutWaiting) {
  // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
  // runner that simply opened the file would hang the test.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.scn").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder.scn");
  fs::create_symlink("/dev/zero", dir_ / "zero.scn");
  // The last entry differs: /proc/self/mem presents itself as a regular file, so the file type
  // does not rule it out and it is the read that fails. Its reason is therefore the system's error
  // text.
  const std::pair<std::string, std::string> cases[] = {
      {(dir_ / "pipe.scn").string(), "a named pipe, not a regular file"},
      {(dir_ / "folder.scn").string(), "a folder, not a regular file"},
      {(dir_ / "zero.scn").string(), "a device, not a regular file"},
      {"/proc/self/mem", "Input/output error"},
  };
  for (const auto& [file, reason] : cases) {
    SCOPED_TRACE(file);
    std::ostringstream out;
    ScenarioRunner runner(out, dir_ / "scenes", 1.0 / 60.0);
    EXPECT_FALSE(runner.runFile(file));
    EXPECT_EQ(runner.finish(), 1);
    EXPECT_EQ(out.str(), file + ":0: expected a readable scenario file, got \"" + file +
                             "\": " + reason + "\nFAIL " + file + "\n0 passed, 1 failed\n");
  }
}

// The built executable: its exit status follows the summary.
TEST_F(ScenarioRunnerTest, ExecutableExitStatusFollowsTheChecks) {
  const std::string scenes = (fs::path(VELLICOR_TEST_SCENARIOS_DIR) / "runner" / "scenes").string();
  write(dir_ / "good.scn", "load \"Widgets\"\nexpect scene \"Widgets\"\n");
  write(dir_ / "bad.scn", "load \"Widgets\"\nexpect scene \"Field\"\n");
  // Appends to output, so the caller has to empty it between runs. Returns the exit status, or -1
  // when popen fails or the shell is ended by a signal; neither expected status equals that.
  auto runExe = [&](const std::string& file, std::string& output) {
    const std::string cmd = std::string(VELLICOR_EXE) + " scenario --scenes \"" + scenes + "\" \"" +
                            (dir_ / file).string() + "\"";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 512> buf;
    while (fgets(buf.data(), buf.size(), p)) output += buf.data();
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  };
  std::string out;
  EXPECT_EQ(runExe("good.scn", out), 0);
  EXPECT_THAT(out, ::testing::EndsWith("1 passed, 0 failed\n"));
  out.clear();
  EXPECT_EQ(runExe("bad.scn", out), 1);
  EXPECT_THAT(out, ::testing::HasSubstr(":2: expected scene \"Field\", got \"Widgets\"\n"));
  EXPECT_THAT(out, ::testing::EndsWith("0 passed, 1 failed\n"));
}

}  // namespace
}  // namespace vel::app

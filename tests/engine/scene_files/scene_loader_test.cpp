/*
 * Loads scenes from JSON files written into a temporary folder and compares either the object tree
 * that comes out or the error lines. Three small components are registered next to the engine's
 * own, so that field writing, references and click bindings can be checked on known types. The
 * fixture's load() is the usual way in: it writes the files, loads the first into a new scene and
 * returns null on refusal, leaving the messages in a list that the tests search. The last two
 * tests turn to the documented example and to the shipped front-end scenes.
 */
#include "engine/scene_files/scene_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/scene_files/scene_json.h"
#include "game/register_game_components.h"
#include "platform/components/audio_source.h"
#include "platform/components/button.h"
#include "platform/components/text.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The gap at 1 is used by the tests: a number in a file has to be one of the listed values, so 1
// is refused while 2 is read as Angry.
enum class Mood : std::int32_t { Calm = 0, Angry = 2 };
enum class DoorState : std::int32_t { Closed = 0, Open = 1 };

}  // namespace

// A template of namespace vel cannot be specialized inside the unnamed namespace, so that one is
// closed above and opened again below. The specializations stand ahead of the bindings with fields
// of these enums, as they must be declared before their first use.
template <>
const vel::EnumNames& vel::enumNames<Mood>() {
  static const EnumNames names{{"Calm", 0}, {"Angry", 2}};
  return names;
}
template <>
const vel::EnumNames& vel::enumNames<DoorState>() {
  static const EnumNames names{{"Closed", 0}, {"Open", 1}};
  return names;
}

namespace {

// What references point at, and a target for click bindings.
class Mark : public vel::Component {
  // The macro has to declare bindings(), which is defined below the class.
  VEL_COMPONENT(Mark)
 public:
  std::int32_t id = 0;
  // Keeps the arguments in the order they came, so a test sees both how often the operation ran
  // and with what.
  std::vector<std::int32_t> hits;
  void Hit(std::int32_t n) { hits.push_back(n); }
};

const vel::ClassBinding& Mark::bindings() {
  // Built on the first call and shared from then on. The strings are the names scene files use, so
  // changing one breaks the files that carry it, while the C++ member can be renamed freely.
  static const vel::ClassBinding table =
      vel::BindingBuilder<Mark>("Mark").field("id", &Mark::id).op("Hit", &Mark::Hit).build();
  return table;
}

// A field of every kind the loader writes.
class Probe : public vel::Component {
  VEL_COMPONENT(Probe)
 public:
  bool flag = false;
  std::int32_t count = 0;
  float speed = 0;
  std::string label;
  Mood mood = Mood::Calm;
  vel::Vec3 offset;
  // References are written as paths in a file. An object pointer takes the object at the path; a
  // component pointer takes the component of its type on that object, and it is an error if the
  // object has none.
  vel::GameObject* other = nullptr;
  Mark* mark = nullptr;
  std::vector<float> weights;
  std::vector<vel::GameObject*> objects;
  std::vector<Mark*> marks;
  // The two counters are not bound as fields, so a scene file cannot set them; they move only when
  // Ping() or onActivate() runs.
  int pings = 0;
  int activations = 0;

  void onActivate() override { ++activations; }
  void Ping() { ++pings; }
};

// The keys of a Probe in a scene file are checked against these names, so "speeed" is refused as
// an unknown field.
const vel::ClassBinding& Probe::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<Probe>("Probe")
                                             .field("flag", &Probe::flag)
                                             .field("count", &Probe::count)
                                             .field("speed", &Probe::speed)
                                             .field("label", &Probe::label)
                                             .field("mood", &Probe::mood)
                                             .field("offset", &Probe::offset)
                                             .field("other", &Probe::other)
                                             .field("mark", &Probe::mark)
                                             .field("weights", &Probe::weights)
                                             .field("objects", &Probe::objects)
                                             .field("marks", &Probe::marks)
                                             .op("Ping", &Probe::Ping)
                                             .build();
  return table;
}

// The example class of docs/scene-format.md.
class Door : public vel::Component {
  VEL_COMPONENT(Door)
 public:
  float speed = 0;
  // Starts as Open, the opposite of what the documented scene asks for, so finding Closed after a
  // load proves that the field was written.
  DoorState state = DoorState::Open;
  vel::GameObject* frame = nullptr;
  vel::Text* status = nullptr;
  void Open() { state = DoorState::Open; }
  // Takes a float where Mark::Hit takes an integer, so click arguments of both types get used.
  void SetSpeed(float s) { speed = s; }
};

const vel::ClassBinding& Door::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<Door>("Door")
                                             .field("speed", &Door::speed)
                                             .field("state", &Door::state)
                                             .field("frame", &Door::frame)
                                             .field("status", &Door::status)
                                             .op("Open", &Door::Open)
                                             .op("SetSpeed", &Door::SetSpeed)
                                             .build();
  return table;
}

using Files = std::vector<std::pair<std::string, std::string>>;

// Holds the engine whose registry the loader looks types up in, the folder on disk, and the errors
// of the latest load().
class SceneLoaderTest : public ::testing::Test {
 protected:
  // Types have to be registered before a file names them; otherwise the load ends in an "unknown
  // component type" error.
  SceneLoaderTest() {
    vel::registerEngineComponents(engine.registry());
    engine.registry().add<Probe>();
    engine.registry().add<Mark>();
    engine.registry().add<Door>();
  }

  // Writes the files (the first is the scene) and loads the first.
  std::unique_ptr<vel::Scene> load(const Files& files, const vel::SceneLimits& limits = {}) {
    // A name may contain folders, as in prefabs/guard.json, so the parent folder is made first.
    // Files of an earlier load() stay on disk unless the test clears the folder.
    for (const auto& [name, text] : files) {
      fs::create_directories((dir / name).parent_path());
      std::ofstream(dir / name) << text;
    }
    errors.clear();
    auto scene = engine.newScene("Test");
    // Set before loading, so a test can check that the loader leaves it alone.
    scene->buildIndex = 3;
    // On failure the scene is dropped, so a test gets null and never a half-built tree.
    if (!vel::loadSceneFile(engine.registry(), *scene, dir, dir / files.front().first, errors,
                            limits))
      scene.reset();
    return scene;
  }

  // With each line ended by a newline, a test can search the whole list at once or compare it
  // exactly.
  std::string allErrors() const {
    std::string s;
    for (const auto& e : errors) s += e + "\n";
    return s;
  }

  vel::Engine engine{vel::EngineConfig{}};
  // Has to be declared before dir, which is initialised from it: members are initialised in the
  // order of their declaration.
  vel::test::TempDir folder{"vellicor-loader"};
  const fs::path dir = folder.path() / "scenes";  // the scenes folder; files may lie beside it
  std::vector<std::string> errors;
};

// An object "A" carrying a Probe with the given fields, beside "B" (a Probe only) and a small
// UI tree, for the reference cases.
std::string probeScene(const std::string& fields) {
  // The fields are pasted in after the type and a comma, so they must not be empty or end in a
  // comma. The two objects named "Twin" serve the ambiguous path, and "B" has no Mark for the case
  // of a missing component.
  return R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", )" +
         fields + R"(}]},
    {"name": "B", "components": [{"type": "Probe"}]},
    {"name": "Canvas", "children": [{"name": "HUD", "children": [{"name": "Health Bar"}]}]},
    {"name": "Twin"}, {"name": "Twin"}
  ]})";
}

TEST_F(SceneLoaderTest, BadFilesAreRejectedWithTheirPlace) {
  struct Case {
    const char* what;
    Files files;
    std::string message;  // a substring of one of the error lines
  };
  // The expected text gives the place as well as the cause. In the last case the third line is
  // four spaces and {"name": "A",}: the stray comma is at column 17, and the brace where the
  // parser gives up is at 18.
  const std::vector<Case> cases = {
      {"unknown type",
       {{"s.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})"}},
       "s.json: /A: unknown component type \"Nope\""},
      {"unknown field",
       {{"s.json", probeScene(R"("speeed": 1)")}},
       "/A: Probe.speeed: unknown field"},
      {"unknown object key",
       {{"s.json", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})"}},
       "/A: unknown key \"positon\""},
      {"bool",
       {{"s.json", probeScene(R"("flag": 1)")}},
       "Probe.flag: expected true or false, got 1"},
      {"int",
       {{"s.json", probeScene(R"("count": 2.5)")}},
       "Probe.count: expected an integer, got 2.5"},
      {"float",
       {{"s.json", probeScene(R"("speed": "fast")")}},
       "Probe.speed: expected a number, got \"fast\""},
      {"string",
       {{"s.json", probeScene(R"("label": 3)")}},
       "Probe.label: expected a string, got 3"},
      {"enum name",
       {{"s.json", probeScene(R"("mood": "Sleepy")")}},
       "Probe.mood: \"Sleepy\" is not a value of the enum (one of: Calm Angry)"},
      {"enum number", {{"s.json", probeScene(R"("mood": 1)")}}, "Probe.mood: 1 is not a value"},
      {"vec3",
       {{"s.json", probeScene(R"("offset": [1, 2])")}},
       "Probe.offset: expected [x, y, z] (3 numbers), got [1,2]"},
      {"array",
       {{"s.json", probeScene(R"("weights": 3)")}},
       "Probe.weights: expected an array, got 3"},
      {"array element",
       {{"s.json", probeScene(R"("weights": [1, "x"])")}},
       "Probe.weights[1]: expected a number, got \"x\""},
      {"layer",
       {{"s.json", R"({"objects": [{"name": "A", "layer": 40}]})"}},
       "/A: \"layer\": 40 is not a layer (0 to 31)"},
      {"unresolved path",
       {{"s.json", probeScene(R"("other": "/Canvas/HUD/Health Barr")")}},
       "s.json: /A: Probe.other: no object at path \"/Canvas/HUD/Health Barr\""},
      {"above the scene root",
       {{"s.json", probeScene(R"("other": "../../B")")}},
       "Probe.other: no object at path \"../../B\""},
      {"wrong component behind a path",
       {{"s.json", probeScene(R"("mark": "/B")")}},
       "Probe.mark: object \"/B\" has no Mark component"},
      {"ambiguous sibling",
       {{"s.json", probeScene(R"("marks": ["/Twin"])")}},
       "Probe.marks[0]: path \"/Twin\" is ambiguous: 2 objects named \"Twin\""},
      {"missing include",
       {{"s.json", R"({"objects": [{"include": "gone.json"}]})"}},
       "include file \"gone.json\" not found"},
      {"missing prefab",
       {{"s.json", R"({"objects": [{"prefab": "gone.json"}]})"}},
       "prefab file \"gone.json\" not found"},
      {"include cycle",
       {{"s.json", R"({"objects": [{"include": "a.json"}]})"},
        {"a.json", R"({"objects": [{"name": "A", "children": [{"include": "b.json"}]}]})"},
        {"b.json", R"({"objects": [{"include": "a.json"}]})"}},
       "include cycle: "},
      {"error inside an include names that file",
       {{"s.json", R"({"objects": [{"include": "part.json"}]})"},
        {"part.json", probeScene(R"("flag": "yes")")}},
       "part.json: /A: Probe.flag: expected true or false"},
      {"override of a missing component",
       {{"s.json",
         R"({"objects": [{"prefab": "p.json", "overrides": {"Eyes:Probe": {"count": 1}}}]})"},
        {"p.json", R"({"object": {"name": "P", "children": [{"name": "Eyes"}]}})"}},
       "s.json: /P: overrides \"Eyes:Probe\": the prefab's object \"Eyes\" has no Probe component"},
      {"click operation",
       {{"s.json", R"({"objects": [{"name": "M", "components": [{"type": "Mark"}]},
           {"name": "UI", "components": [{"type": "Button",
             "onClick": [{"target": "/M", "component": "Mark", "operation": "Hti"}]}]}]})"}},
       "/UI: Button.onClick[0]: Mark has no operation \"Hti\""},
      {"click target without the component",
       {{"s.json", R"({"objects": [{"name": "M"}, {"name": "UI", "components": [{"type": "Button",
             "onClick": [{"target": "/M", "component": "Mark", "operation": "Hit", "argument": 1}]}]}]})"}},
       "Button.onClick[0].target: object \"/M\" has no Mark component"},
      {"syntax error",
       {{"s.json", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}"}},
       "s.json: JSON syntax error at line 3, column 18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files left over from the previous case could otherwise satisfy an include that is meant to
    // be missing.
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_EQ(load(c.files), nullptr);
    EXPECT_NE(allErrors().find(c.message), std::string::npos) << allErrors();
  }
}

TEST_F(SceneLoaderTest, ReportsEveryErrorOfAFile) {
  // Two wrong values and one unresolved path: references are still looked up after fields have
  // failed, so one load shows both kinds of error.
  EXPECT_EQ(load({{"s.json", probeScene(R"("flag": 1, "count": "x", "other": "/Nowhere")")}}),
            nullptr);
  // Exactly three, so no error is repeated or brings a further one with it.
  ASSERT_EQ(errors.size(), 3u) << allErrors();
  EXPECT_NE(allErrors().find("Probe.flag"), std::string::npos);
  EXPECT_NE(allErrors().find("Probe.count"), std::string::npos);
  EXPECT_NE(allErrors().find("Probe.other"), std::string::npos);
}

// Text of `n` objects nested in one another's children, the innermost holding `inner`.
std::string nestedObjects(int n, const std::string& inner = "") {
  // Each object adds two JSON levels, itself and its list of children. 40 objects make 80 levels,
  // which the limit of 100 lets through; 5000 are far beyond it.
  std::string s;
  for (int i = 0; i < n; ++i) s += R"({"name": "N", "children": [)";
  s += inner;
  for (int i = 0; i < n; ++i) s += "]}";
  return s;
}

// Files a hostile or broken scene might be made of: each is refused with an error naming the
// file and the limit, quickly and without exhausting the stack or memory.
TEST_F(SceneLoaderTest, HostileFilesAreRefusedWithinTheLimits) {
  std::string deepArray = std::string(20000, '[') + std::string(20000, ']');
  std::string wideComponent = R"({"type": "Probe")";
  // The keys all differ, since a repeated key would be a syntax error and end the load before the
  // fields are looked at.
  for (int i = 0; i < 100000; ++i)
    wideComponent += ",\"k" + std::to_string(i) + "\": " + std::to_string(i);
  wideComponent += "}";
  // Begins with a valid field, so the error has to name k0, the first key that Probe does not
  // have.
  std::string wideOverride = R"("Probe": {"count": 2)";
  for (int i = 0; i < 100000; ++i) wideOverride += ",\"k" + std::to_string(i) + "\": 0";
  wideOverride += "}";
  // Each file includes the next one twice: 2^20 objects if nothing stopped it.
  Files doubling;
  // The includes nest only 20 deep, below the limit of 32, so it is their number, over 4096, that
  // has to stop the load. d0 is added first because load() starts from the first file.
  for (int i = 0; i < 20; ++i) {
    const std::string next = "d" + std::to_string(i + 1) + ".json";
    doubling.emplace_back(
        "d" + std::to_string(i) + ".json",
        R"({"objects": [{"include": ")" + next + R"("}, {"include": ")" + next + R"("}]})");
  }
  doubling.emplace_back("d20.json", R"({"objects": [{"name": "Leaf"}]})");
  // 1 MiB read once, included 100 times: few entries, many bytes.
  Files manyLarge = {{"big.json", R"({"objects": [{"name": "L"}]})" + std::string(1 << 20, ' ')}};
  // One include here and 99 from the loop. Each file is a little over 1 MiB, so 64 of them already
  // pass 67,108,864 bytes, while 100 is far below the limit of 4096 includes.
  std::string hundred = R"({"objects": [{"include": "big.json"})";
  for (int i = 1; i < 100; ++i) hundred += R"(, {"include": "big.json"})";
  // Inserted in front, as the first entry is the scene itself.
  manyLarge.emplace(manyLarge.begin(), "s.json", hundred + "]}");
  Files chain;  // 40 files, each including the next inside an object
  // The 40 nested includes pass the limit of 32 files, while the 40 objects around them stay below
  // the 50 levels allowed, so only the file limit can answer.
  for (int i = 0; i < 40; ++i)
    chain.emplace_back("c" + std::to_string(i) + ".json",
                       R"({"objects": [{"name": "C", "children": [{"include": "c)" +
                           std::to_string(i + 1) + R"(.json"}]}]})");
  chain.emplace_back("c40.json", R"({"objects": []})");

  struct Case {
    const char* what;
    Files files;
    std::string message;  // a substring of one of the error lines
  };
  // In the second case each file is acceptable alone, but 40 objects in one and 40 in the next
  // make 80 against a limit of 50, so the depth has to carry over into the included file. For the
  // repeated key, column 39 is the brace that closes the object, not the second key, which starts
  // at 28.
  const std::vector<Case> cases = {
      {"objects nested thousands deep",
       {{"s.json", R"({"objects": [)" + nestedObjects(5000) + "]}"}},
       "s.json: JSON nested deeper than 100 levels (the limit)"},
      {"objects nested deep across files",
       {{"s.json", R"({"objects": [)" + nestedObjects(40, R"({"include": "more.json"})") + "]}"},
        {"more.json", R"({"objects": [)" + nestedObjects(40) + "]}"}},
       "more.json: objects nested deeper than 50 levels (the limit)"},
      {"a deep array in a vector field",
       {{"s.json", probeScene(R"("offset": )" + deepArray)}},
       "s.json: JSON nested deeper than 100 levels (the limit) at line 2, column 1"},
      {"one large file included a hundred times", manyLarge,
       "more than 67108864 bytes of includes and prefabs expanded in the scene (the limit)"},
      {"includes that double at each step", doubling,
       "more than 4096 includes and prefabs in the scene (the limit)"},
      {"includes nested in one another", chain,
       "includes and prefabs nested deeper than 32 files (the limit)"},
      {"a component with 100k keys",
       {{"s.json", R"({"objects": [{"name": "A", "components": [)" + wideComponent + "]}]}"}},
       "more errors not shown"},
      {"an override with 100k keys",
       {{"s.json", R"({"objects": [{"prefab": "p.json", "overrides": {)" + wideOverride + "}}]}"},
        {"p.json", R"({"object": {"name": "P", "components": [{"type": "Probe"}]}})"}},
       "s.json: /P: Probe.k0: unknown field of Probe"},
      {"an include leaving the scenes folder",
       {{"s.json", R"({"objects": [{"include": "../outside.json"}]})"}},
       "include file \"" + (folder.path() / "outside.json").string() + "\" is outside"},
      {"a prefab leaving the scenes folder",
       {{"s.json", R"({"objects": [{"prefab": "sub/../../outside-prefab.json"}]})"}},
       "is outside the scenes folder"},
      {"a key given twice",
       {{"s.json", R"({"objects": [{"name": "A", "name": "B"}]})"}},
       "s.json: JSON syntax error at line 1, column 39: the key \"name\" twice in an object"},
      {"a float beyond the float range",
       {{"s.json", probeScene(R"("speed": 1e300)")}},
       "Probe.speed: number 1e+300 is out of the float range"},
      {"a number beyond any range",
       {{"s.json", probeScene(R"("speed": -1e999)")}},
       "Probe.speed: number"},
      {"a long bad value is quoted short",
       {{"s.json", probeScene(R"("count": ")" + std::string(100000, 'x') + R"(")")}},
       "Probe.count: expected an integer, got \"" + std::string(36, 'x') + "..."},
  };
  // These files exist and are well formed, so the refusal is for where they lie, not for being
  // absent. Lying beside the scenes folder, they outlast the clearing between the cases.
  std::ofstream(folder.path() / "outside.json") << R"({"objects": [{"name": "Out"}]})";
  std::ofstream(folder.path() / "outside-prefab.json") << R"({"object": {"name": "O"}})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_EQ(load(c.files), nullptr);
    EXPECT_NE(allErrors().find(c.message), std::string::npos) << allErrors().substr(0, 2000);
    // 100,000 bad keys must not give as many lines, nor may a value of 100,000 characters be
    // quoted whole, so both the list and each line are bounded.
    EXPECT_LE(errors.size(), 101u);
    for (const std::string& e : errors) EXPECT_LT(e.size(), 400u) << e.substr(0, 400);
  }
}

TEST_F(SceneLoaderTest, FilesPastTheSizeAndObjectLimitsAreRefused) {
  vel::SceneLimits limits;
  limits.fileBytes = 100;
  // 13 characters in front, 200 spaces and 2 characters behind make the 215 bytes of the message.
  EXPECT_EQ(load({{"s.json", R"({"objects": [)" + std::string(200, ' ') + "]}"}}, limits), nullptr);
  EXPECT_NE(allErrors().find("s.json: a file of 215 bytes, over the limit of 100 bytes"),
            std::string::npos)
      << allErrors();

  // Back to the defaults, or the limit of 100 bytes would refuse the next file for its size before
  // its objects are counted.
  limits = {};
  limits.objects = 3;
  EXPECT_EQ(load({{"s.json", R"({"objects": [{"name": "A"}, {"name": "B"}, {"name": "C"},
                                            {"name": "D"}, {"name": "E"}]})"}},
                 limits),
            nullptr);
  // The whole text is compared: five objects are two over the limit, yet the limit is reported
  // once.
  EXPECT_EQ(allErrors(),
            (dir / "s.json").string() + ": more than 3 objects in the scene (the limit)\n");
}

TEST_F(SceneLoaderTest, ALinkOutOfTheScenesFolderIsRefused) {
  const fs::path outside = folder.path() / "linked-prefab.json";
  std::ofstream(outside) << R"({"object": {"name": "O"}})";
  // The link is made before load() has had a chance to create the folder.
  fs::create_directories(dir);
  fs::create_symlink(outside, dir / "linked.json");
  EXPECT_EQ(load({{"s.json", R"({"objects": [{"prefab": "linked.json"}]})"}}), nullptr);
  // The message gives the link's own path inside the scenes folder, the one the scene refers to,
  // and not the file it leads to.
  EXPECT_NE(allErrors().find("prefab file \"" + (dir / "linked.json").string()), std::string::npos)
      << allErrors();
  EXPECT_NE(allErrors().find("is outside the scenes folder"), std::string::npos);
}

TEST_F(SceneLoaderTest, AFolderLinkedOutOfTheScenesFolderIsRefused) {
  const fs::path outside = folder.path() / "elsewhere";
  fs::create_directories(outside);
  std::ofstream(outside / "p.json") << R"({"object": {"name": "O"}})";
  fs::create_directories(dir / "real");
  std::ofstream(dir / "real" / "p.json") << R"({"object": {"name": "R"}})";
  // Both links lead to a folder with a well-formed p.json, so the two differ only in which side of
  // the scenes folder's border they end on.
  fs::create_directory_symlink(outside, dir / "away");
  fs::create_directory_symlink(dir / "real", dir / "near");
  // A link that stays inside is followed; a file reached through one that leaves is not read.
  EXPECT_NE(load({{"s.json", R"({"objects": [{"prefab": "near/p.json"}]})"}}), nullptr)
      << allErrors();
  // The good prefab comes first, so accepting one path must not let the next one through
  // unchecked.
  EXPECT_EQ(
      load({{"s.json", R"({"objects": [{"prefab": "near/p.json"}, {"prefab": "away/p.json"}]})"}}),
      nullptr);
  EXPECT_NE(allErrors().find("prefab file \"" + (dir / "away/p.json").string() +
                             "\" is outside the scenes folder"),
            std::string::npos)
      << allErrors();
}

TEST_F(SceneLoaderTest, WhatIsNoFileIsRefusedWithoutWaiting) {
  fs::create_directories(dir / "folder.json");
  // Opening a pipe for reading waits until something opens it for writing, which nothing here
  // does. A loader that simply opened it would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  for (const auto& [name, what] :
       {std::pair{"folder.json", "a folder"}, std::pair{"pipe.json", "a named pipe"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(load({{"s.json", std::string(R"({"objects": [{"include": ")") + name + "\"}]}"}}),
              nullptr);
    // Compared whole, so the refusal must be the only line, with no syntax error about missing
    // text after it.
    EXPECT_EQ(allErrors(), (dir / name).string() + ": " + what + ", not a regular file\n");
  }
}

// The loader joins a referenced file's path to its file's folder itself in the usual case; it
// must give what the path library's lexical form gives, and leave every other case to it.
TEST(SceneFilePaths, JoiningMatchesTheLexicalForm) {
  struct Case {
    const char* file;
    const char* rel;
    bool joinedHere;
  };
  // In the third row the file's folder is /s/tiger/levels; two steps up leave /s, which gives
  // /s/prefabs/fox.json. The rows with false are those the shortcut must decline.
  const Case cases[] = {
      {"/s/levels/l1.json", "p.json", true},
      {"/s/levels/l1.json", "sub/p.json", true},
      {"/s/tiger/levels/l1.json", "../../prefabs/fox.json", true},
      {"s/tiger/l1.json", "../p.json", true},
      {"/s/a/l1.json", "../../p.json", false},  // up to the root
      {"s/l1.json", "../p.json", false},        // above a relative path's start
      {"../s/l1.json", "../p.json", true},
      {"../../l1.json", "../p.json", false},  // climbing out of ".."
      {"/s/a/l1.json", "./p.json", false},
      {"/s/a/l1.json", "x/../p.json", false},
      {"/s/a/l1.json", "x//p.json", false},
      {"/s/a/l1.json", "x/", false},
      {"/s/a/l1.json", "..", false},
      {"/s/a/l1.json", "/abs.json", false},
      {"l1.json", "p.json", false},
      {"/l1.json", "p.json", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " + " + c.rel);
    const std::string joined = vel::scene_files::joinNormal(c.file, c.rel);
    // An empty result is how the shortcut says that it leaves a case to the path library, so
    // declining is checked apart from the text.
    EXPECT_EQ(!joined.empty(), c.joinedHere);
    if (!joined.empty()) {
      // The expected path is computed from the same two strings, so a new row needs only the
      // inputs and whether the shortcut applies.
      EXPECT_EQ(joined, (fs::path(c.file).parent_path() / c.rel).lexically_normal().string());
    }
  }
}

// Looks at direct children only and takes the first of that name; null if there is none.
const vel::GameObject* childNamed(const vel::GameObject* o, const std::string& name) {
  for (const auto* c : o->children())
    if (c->name() == name) return c;
  return nullptr;
}

TEST_F(SceneLoaderTest, BuildsIncludesPrefabsAndReferences) {
  // Holder's "./Child" names an object that stands later in the text than the path does, so
  // references can be resolved only once the objects exist.
  auto scene = load({
      {"scene.json", R"({"objects": [
        {"name": "World", "children": [{"include": "parts/props.json"}]},
        {"prefab": "prefabs/guard.json", "name": "Guard A", "position": [1, 2, 3], "tag": "Enemy",
         "overrides": {"Probe": {"count": 7}, "Eyes:Mark": {"id": 42}},
         "children": [{"name": "Extra"}]},
        {"prefab": "prefabs/guard.json", "name": "Guard B", "active": false},
        {"name": "Holder", "rotation": [0, 90, 0], "scale": [2, 2, 2], "layer": 5,
         "components": [{"type": "Probe", "flag": true, "count": -3, "speed": 1.5, "label": "hi",
           "mood": "Angry", "offset": [1, 2, 3], "other": "/World/Rock", "mark": "./Child",
           "weights": [0.5, 1], "objects": ["/Guard A/Eyes", "../World", null],
           "marks": ["/Guard B/Eyes", "../World/Rock"]}],
         "children": [{"name": "Child", "components": [{"type": "Mark", "id": 5}]}]},
        {"name": "UI", "components": [{"type": "Button", "onClick": [
          {"target": "/Holder/Child", "component": "Mark", "operation": "Hit", "argument": 3},
          {"target": "/Holder", "component": "Probe", "operation": "Ping"}]}]}
      ]})"},
      // Files are found relative to the file that names them.
      {"parts/props.json", R"({"objects": [
        {"name": "Rock", "components": [{"type": "Mark", "id": 1}]},
        {"include": "leaf.json"}]})"},
      {"parts/leaf.json",
       R"({"objects": [{"name": "Leaf", "components": [{"type": "Mark", "enabled": false}]}]})"},
      {"prefabs/guard.json", R"({"object": {"name": "Guard",
        "components": [{"type": "Probe", "count": 1, "mood": 2, "other": "./Eyes", "mark": "./Eyes"}],
        "children": [{"name": "Eyes", "components": [{"type": "Mark", "id": 9}]}]}})"},
  });
  ASSERT_NE(scene, nullptr) << allErrors();
  EXPECT_EQ(scene->buildIndex, 3);
  // World, the two guards, Holder and UI. An include puts its objects into the list that holds it
  // and adds no object of its own, so World gets two children: Rock, and Leaf through the second
  // file.
  ASSERT_EQ(scene->roots.size(), 5u);
  const vel::GameObject* world = scene->roots[0];
  ASSERT_EQ(world->childCount(), 2u);
  EXPECT_EQ(world->child(0)->name(), "Rock");
  EXPECT_EQ(world->child(1)->name(), "Leaf");
  EXPECT_FALSE(world->child(1)->get<Mark>()->enabled());

  // Each prefab instance gets its own copy, with its overrides and relative references.
  const vel::GameObject* guardA = scene->roots[1];
  const vel::GameObject* guardB = scene->roots[2];
  EXPECT_EQ(guardA->name(), "Guard A");
  EXPECT_EQ(guardA->tag(), "Enemy");
  EXPECT_EQ(guardA->localPosition(), (vel::Vec3{1, 2, 3}));
  // The prefab's own child comes first, then the one the instance adds.
  ASSERT_EQ(guardA->childCount(), 2u);
  EXPECT_EQ(guardA->child(1)->name(), "Extra");
  const vel::GameObject* eyesA = childNamed(guardA, "Eyes");
  const vel::GameObject* eyesB = childNamed(guardB, "Eyes");
  auto* probeA = guardA->get<Probe>();
  auto* probeB = guardB->get<Probe>();
  // 7 comes from the override and 1 from the prefab, so an override on one instance must not reach
  // the other.
  EXPECT_EQ(probeA->count, 7);
  EXPECT_EQ(probeB->count, 1);
  EXPECT_EQ(probeA->mood, Mood::Angry);  // by number
  EXPECT_EQ(eyesA->get<Mark>()->id, 42);
  EXPECT_EQ(eyesB->get<Mark>()->id, 9);
  // "./Eyes" starts from the object that holds the component, so each guard finds its own Eyes
  // although both were made from the same text.
  EXPECT_EQ(probeA->other, eyesA);
  EXPECT_EQ(probeB->other, eyesB);
  EXPECT_EQ(probeB->mark, eyesB->get<Mark>());
  EXPECT_FALSE(guardB->activeSelf());

  const vel::GameObject* holder = scene->roots[3];
  const auto* p = holder->get<Probe>();
  EXPECT_EQ(holder->layer(), 5);
  EXPECT_EQ(holder->localScale(), (vel::Vec3{2, 2, 2}));
  // A quarter turn about y brings forward onto the x axis; the tolerance allows for rounding in
  // the rotation.
  EXPECT_NEAR(holder->localRotation().forward().x, 1.0f, 1e-5f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, -3);
  EXPECT_FLOAT_EQ(p->speed, 1.5f);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->mood, Mood::Angry);  // by name
  EXPECT_EQ(p->offset, (vel::Vec3{1, 2, 3}));
  // An absolute path is looked up in the assembled scene, so it finds Rock even though Rock comes
  // from an included file.
  EXPECT_EQ(p->other, world->child(0));
  EXPECT_EQ(p->mark, holder->child(0)->get<Mark>());
  EXPECT_EQ(p->weights, (std::vector<float>{0.5f, 1.0f}));
  // The null in the file stays as an entry, so the other entries keep their positions. "../World"
  // goes up from Holder, itself a root, to the top of the scene and down again.
  EXPECT_EQ(p->objects,
            (std::vector<vel::GameObject*>{const_cast<vel::GameObject*>(eyesA),
                                           const_cast<vel::GameObject*>(world), nullptr}));
  ASSERT_EQ(p->marks.size(), 2u);
  EXPECT_EQ(p->marks[0], eyesB->get<Mark>());
  EXPECT_EQ(p->marks[1], world->child(0)->get<Mark>());

  auto* button = scene->roots[4]->get<vel::Button>();
  // The four lists run in parallel: entry i of each belongs to binding i. Arguments are kept as
  // text, so the number 3 becomes "3" and a missing argument an empty string.
  EXPECT_EQ(button->targets, (std::vector<vel::GameObject*>{holder->child(0), scene->roots[3]}));
  EXPECT_EQ(button->components, (std::vector<std::string>{"Mark", "Probe"}));
  EXPECT_EQ(button->operations, (std::vector<std::string>{"Hit", "Ping"}));
  EXPECT_EQ(button->arguments, (std::vector<std::string>{"3", ""}));

  // Nothing ran while loading; once started, the bindings work.
  EXPECT_EQ(p->activations, 0);
  // The move hands over the owning pointer and leaves the objects where they are, so the test goes
  // on using holder, p and button.
  engine.startScene(std::move(scene));
  EXPECT_EQ(p->activations, 1);
  // One click runs both bindings, the one with an argument and the one without.
  ASSERT_TRUE(button->click());
  EXPECT_EQ(holder->child(0)->get<Mark>()->hits, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(p->pings, 1);
}

// The JSON block that follows the line naming `file` in the format's documentation.
std::string documentedFile(const std::string& doc, const std::string& file) {
  const std::size_t mark = doc.find("`" + file + "`:");
  // If the name is not in the text, mark is npos and this search finds nothing either; begin + 8
  // then wraps round to 7. That is harmless, as the three positions are checked before the text is
  // cut. 8 is the length of the opening fence with its newline.
  const std::size_t begin = doc.find("```json\n", mark);
  const std::size_t end = doc.find("```\n", begin + 8);
  if (mark == std::string::npos || begin == std::string::npos || end == std::string::npos)
    return "";
  return doc.substr(begin + 8, end - begin - 8);
}

TEST_F(SceneLoaderTest, DocumentedExampleLoadsAsDescribed) {
  std::ifstream in(fs::path(VELLICOR_SCENES_DIR).parent_path() / "docs" / "scene-format.md");
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Files files;
  for (const char* name : {"example/example.json", "example/ui.json", "prefabs/door.json"}) {
    // The document writes the names with scenes/ in front, while load() takes them relative to its
    // own scenes folder.
    files.emplace_back(name, documentedFile(doc, std::string("scenes/") + name));
    // Empty text means that the block was not found; stopping here names the file at fault instead
    // of leaving a puzzling load error.
    ASSERT_FALSE(files.back().second.empty()) << name;
  }
  auto scene = load(files);
  ASSERT_NE(scene, nullptr) << allErrors();
  ASSERT_EQ(scene->roots.size(), 3u);
  const vel::GameObject* gate = scene->roots[2];
  ASSERT_EQ(gate->childCount(), 2u);
  EXPECT_EQ(gate->child(1)->name(), "Sign");
  auto* door = gate->get<Door>();
  EXPECT_FLOAT_EQ(door->speed, 2.5f);
  EXPECT_EQ(door->state, DoorState::Closed);
  EXPECT_EQ(door->frame, gate->child(0));
  // The text belongs to another root's tree, so this reference crosses from one part of the scene
  // to another.
  EXPECT_EQ(door->status, scene->roots[1]->child(1)->get<vel::Text>());
  EXPECT_FLOAT_EQ(gate->child(0)->child(0)->get<vel::AudioSource>()->volume, 0.5f);

  engine.startScene(std::move(scene));
  ASSERT_TRUE(engine.scene()->roots[1]->child(0)->get<vel::Button>()->click());
  // The same click changes both: Open() sets the state, and SetSpeed() takes the speed from 2.5 to
  // 4.
  EXPECT_EQ(door->state, DoorState::Open);
  EXPECT_FLOAT_EQ(door->speed, 4.0f);
}

TEST_F(SceneLoaderTest, ShippedFrontEndScenesLoad) {
  // Without these the menu's components would be unknown types and the load would fail.
  vel::registerGameComponents(engine.registry());  // the scenes carry the menu's components
  vel::SceneCatalog catalog;
  std::string error;
  ASSERT_TRUE(catalog.read(VELLICOR_SCENES_DIR, error)) << error;
  for (const char* name : {"Loading", "MainMenu"}) {
    SCOPED_TRACE(name);
    const int index = catalog.indexOf(name);
    // Stops a name the catalog lacks before its negative index is used on the list of files.
    ASSERT_GE(index, 0);
    auto scene = engine.newScene(name);
    // Called directly, because load() would first write files into the temporary folder; here the
    // catalog's own directory is the scenes folder.
    EXPECT_TRUE(vel::loadSceneFile(engine.registry(), *scene, catalog.directory,
                                   catalog.directory / catalog.files[index], errors))
        << allErrors();
  }
}

}  // namespace

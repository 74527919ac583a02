// The input bindings file without a device: the defaults, faults reported by line, a valid
// entry replacing its default, a missing file written, keys rebound and written back; and a held
// attack read as repeated presses.
#include "engine/input/input_bindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/input/device_input.h"
#include "tests/support/temp_dir.h"

namespace vel {
namespace {

using devices::Bindings;
using devices::parseBindings;

TEST(InputBindings, TheDefaultFileParsesToTheDefaults) {
  std::vector<std::string> messages;
  const Bindings b = parseBindings(devices::defaultBindingsFile(), "input.toml", messages);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(b.keys, devices::defaultBindings().keys);
  EXPECT_EQ(b.pad, devices::defaultBindings().pad);
  EXPECT_EQ(b.keys.at("Attack"), (std::vector<std::string>{"Space", "Mouse1"}));
}

TEST(InputBindings, FaultsAreReportedWithTheirLineAndLeaveDefaults) {
  struct Case {
    const char* text;
    const char* expectLine;
    const char* action;  // keeps its default
  };
  const Case cases[] = {
      {"[keys]\nAttack = [\"Space\"\n", "input.toml:2", "Attack"},  // syntax
      {"[keys]\nPick = [\"E\"]\nAttack = [\"Spacebar\"]\n", "input.toml:3",
       "Attack"},                                                          // unknown key
      {"[keys]\n\nAttack = \"Space\"\n", "input.toml:3", "Attack"},        // not a list
      {"[gamepad]\nAttack = [\"Triangle\"]\n", "input.toml:2", "Attack"},  // unknown button
  };
  for (const Case& c : cases) {
    std::vector<std::string> messages;
    const Bindings b = parseBindings(c.text, "input.toml", messages);
    ASSERT_FALSE(messages.empty()) << c.text;
    EXPECT_EQ(messages[0].rfind(c.expectLine, 0), 0u) << messages[0];
    EXPECT_EQ(b.keys.at(c.action), devices::defaultBindings().keys.at(c.action)) << c.text;
    EXPECT_EQ(b.pad.at(c.action), devices::defaultBindings().pad.at(c.action)) << c.text;
  }
}

TEST(InputBindings, AValidEntryReplacesItsDefaultAndAMissingFileIsWritten) {
  std::vector<std::string> messages;
  const Bindings b =
      parseBindings("[keys]\nAttack = [\"J\", \"F5\"]\n[mouse]\ninvert_y = true\n", "f", messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(b.keys.at("Attack"), (std::vector<std::string>{"J", "F5"}));
  EXPECT_EQ(b.keys.at("Pick"), devices::defaultBindings().keys.at("Pick"));
  EXPECT_TRUE(b.invertMouseY);

  test::TempDir dir;
  const auto file = dir.path() / "vellicor" / "input.toml";
  messages.clear();
  devices::loadBindings(file, messages);
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, devices::defaultBindingsFile());
}

TEST(InputBindings, ARebindMovesTheKeyAndTheFileKeepsIt) {
  using Keys = std::vector<std::string>;
  struct Case {
    const char* action;
    const char* key;
    Keys now;         // the action's keys afterwards
    const char* had;  // the action that had the key ("" for none)
    Keys hadNow;      // its keys afterwards
  };
  const Case cases[] = {
      {"Forward", "I", {"I", "Up"}, "", {}},
      {"Forward", "Up", {"Up", "W"}, "", {}},  // its own second key moves up
      {"Forward", "Space", {"Space", "Up"}, "Attack", {"W", "Mouse1"}},  // a swap
      {"Pick", "S", {"S"}, "Back", {"E", "Down"}},
      {"Skill1", "2", {"2"}, "Skill2", {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.key);
    Bindings b = devices::defaultBindings();
    ASSERT_TRUE(devices::rebindKey(b, c.action, c.key));
    EXPECT_EQ(b.keys.at(c.action), c.now);
    if (*c.had != 0) {
      EXPECT_EQ(b.keys.at(c.had), c.hadNow);
    }
    int uses = 0;
    for (const auto& [action, keys] : b.keys)
      uses += static_cast<int>(std::count(keys.begin(), keys.end(), c.key));
    EXPECT_EQ(uses, 1);
  }
  Bindings b = devices::defaultBindings();
  EXPECT_FALSE(devices::rebindKey(b, "Forward", "Spacebar"));
  EXPECT_FALSE(devices::rebindKey(b, "Fly", "I"));
  EXPECT_EQ(b.keys, devices::defaultBindings().keys);

  // What is written reads back as it was, an action of the player's own included.
  b.keys["Dash move"] = {"Q"};
  b.mouseSensitivity = 0.25f;
  b.invertMouseY = true;
  ASSERT_TRUE(devices::rebindKey(b, "Forward", "I"));
  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(devices::saveBindings(dir.path() / "input.toml", b, error)) << error;
  std::vector<std::string> messages;
  const Bindings read = devices::loadBindings(dir.path() / "input.toml", messages);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(read.keys, b.keys);
  EXPECT_EQ(read.pad, b.pad);
  EXPECT_FLOAT_EQ(read.mouseSensitivity, 0.25f);
  EXPECT_TRUE(read.invertMouseY);
}

TEST(HeldAttack, RepeatsAsPressesWhileHeld) {
  devices::HoldRepeat bite(3);
  std::string read;
  for (bool held : {true, true, true, true, true, true, true, false, true, true, true})
    read += bite.step(held) ? 'd' : '.';
  // Every third step of a hold reads up, so the game sees a new press; a release starts over.
  EXPECT_EQ(read, "dd.dd.d.dd.");
}

}  // namespace
}  // namespace vel

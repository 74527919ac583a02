// The configuration files against hostile text and hostile files: limits checked before the
// TOML parser sees the text, numbers refused by line and key, special files refused at once, no
// write through a planted link, and whatever is written reading back as it was.
#include "engine/input/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/input/input_bindings.h"
#include "engine/input/key_names.h"
#include "tests/support/temp_dir.h"

namespace vel {
namespace {

namespace fs = std::filesystem;
using devices::Bindings;
namespace files = vel::files;

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives an empty string when n is zero or less.
std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Calls the shape check directly, without the TOML parser. A case with an empty why must pass; any
// other must fail with exactly that reason and line.
TEST(ConfigShape, DeepKeysAndNestingAreRefusedBeforeParsing) {
  struct Case {
    const char* what;
    std::string text;
    std::string why;  // empty: allowed
  };
  // One "a" and fifteen ".a" make exactly 16 parts, the most allowed. It is used below in cases
  // that must pass, while "t" with 20 more makes 21 and is refused.
  const std::string parts16 = "a" + repeated(".a", 15);
  // Each deep text stays below the size limit, so the depth rule is what refuses it: 150,000 parts
  // take 300,004 bytes against 1,048,576. The passing cases matter as much, since dots in strings,
  // comments and decimal numbers must not be counted as key parts. In the case of a string ending
  // in quotes, five quotes in a row are two of content and three that close it, and the key on the
  // next line must still be seen.
  const std::vector<Case> cases = {
      {"150,000 dotted parts", "a" + repeated(".a", 149999) + " = 1\n",
       "line 1: a key of more than 16 dotted parts (the limit)"},
      {"a deep table header", "x = 1\n[t" + repeated(".t", 20) + "]\n",
       "line 2: a key of more than 16 dotted parts (the limit)"},
      {"a deep key in an inline table", "x = {a = 1, b" + repeated(".b", 20) + " = 2}\n",
       "line 1: a key of more than 16 dotted parts (the limit)"},
      {"lists nested 100,000 deep", "x = " + std::string(100000, '[') + std::string(100000, ']'),
       "line 1: lists and tables nested deeper than 32 (the limit)"},
      {"inline tables nested deep", "x = " + repeated("{a = ", 40) + "1" + repeated("}", 40),
       "line 1: lists and tables nested deeper than 32 (the limit)"},
      {"a deep key after a string ending in quotes",
       "x = \"\"\"a\"\"\"\"\"\n" + std::string("a") + repeated(".a", 20) + " = 1\n",
       "line 2: a key of more than 16 dotted parts (the limit)"},
      // What the parser would take for the start of a name without checking it is one.
      {"a header of no name", "x = 1\n[ =]\n", "line 2: a key should stand here"},
      {"a brace closing a list", "x = [[1], }]\n", "line 1: a \"}\" that closes no inline table"},
      {"a bracket closing an inline table", "x = {a = 1 ]\n",
       "line 1: a \"]\" that closes no list"},
      {"a header broken over lines", "\n[\n[", "line 2: a table header not closed on its line"},
      {"a carriage return alone", "[\t\r", "line 1: a carriage return without a line feed"},
      {"line breaks of two characters", "a = 1\r\nb = [1,\r\n 2]\r\n", ""},
      {"a control character", "x = 1\n[\x0b]\n", "line 2: a control character (byte 11)"},
      {"a control character in a comment", "# \x01\n", "line 1: a control character (byte 1)"},
      // Letters beyond ASCII where the parser's table of blanks fails on them.
      {"a letter beyond ASCII at a line's start", "x = 1\n\xc3\xa9 = 2\n",
       "line 2: a character beyond ASCII outside a string or a comment"},
      {"a letter beyond ASCII after a number", "x = 1\xd2\x91\n",
       "line 1: a character beyond ASCII outside a string or a comment"},
      {"a letter beyond ASCII after a backslash", "x = \"\"\"a\\\xc3\xa9\"\"\"\n",
       "line 1: a character beyond ASCII after a backslash in a multi-line string"},
      {"a letter beyond ASCII after a line-ending backslash", "x = \"\"\"a \\\n   \xc3\xa9\"\"\"\n",
       "line 2: a character beyond ASCII after a backslash in a multi-line string"},
      {"letters beyond ASCII in strings and comments",
       "# \xc3\xa9l\xc3\xa8ve\n\"\xc3\xa9\" = \"\xd2\x91\"\nx = '''\xc3\xa9'''\ny = "
       "\"\"\"a\\n\xc3\xa9\"\"\"\n",
       ""},
      {"16 parts", parts16 + " = 1\n[" + parts16 + "]\n[[ \"q\".b]]\n", ""},
      {"numbers in a list", "x = [" + repeated("1.5, ", 1000) + "2.5]\n", ""},
      {"numbers in a list over lines", "x = [\n" + repeated("  1.5,\n", 100) + "]\n", ""},
      {"dots in strings and comments",
       "x = \"" + repeated(".", 100) + "\"\ny = '" + repeated(".", 100) + "'\n# " +
           repeated(".", 100) + "\n\"" + repeated("a.", 50) + "\" = 1\nz = \"\"\"\n" +
           repeated("a.", 50) + "\n\"\"\"\n",
       ""},
      {"an escaped quote in a string",
       R"(x = "a\"." )"
       "\n" +
           parts16 + " = 2\n",
       ""},
      {"over the size limit", std::string(2 * 1024 * 1024, '#'),
       "a text of 2097152 bytes, over the limit of 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    // Zero means the fault belongs to no line, as with a text that is too large; the message is
    // then built without a "line N: " prefix.
    std::size_t line = 0;
    EXPECT_EQ(devices::checkConfigShape(c.text, line, why), c.why.empty());
    EXPECT_EQ((line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + why, c.why);
  }
  // Through the bindings' parser: the defaults and one message, no crash.
  std::vector<std::string> messages;
  const Bindings b = devices::parseBindings("[keys]\n" + cases[0].text, "input.toml", messages);
  EXPECT_EQ(b.keys, devices::defaultBindings().keys);
  // ASSERT rather than EXPECT, because reading messages[0] from an empty vector would be
  // undefined.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "input.toml:2: a key of more than 16 dotted parts (the limit); using the "
            "default bindings");
}

TEST(ConfigNumbers, NonFiniteAndOutOfRangeNumbersAreRefusedByLineAndKey) {
  struct Case {
    const char* value;
    const char* message;
  };
  // 1e300 is finite as a double but too large for a float. Its message gives the range and prints
  // 1e+300, so the value is judged before it is narrowed. A whole number such as 0 is accepted as
  // a number and fails only on the range.
  const std::vector<Case> cases = {
      {"nan",
       "input.toml:3: [mouse] sensitivity = nan is not a finite number; keeping its "
       "default 0.1"},
      {"inf",
       "input.toml:3: [mouse] sensitivity = inf is not a finite number; keeping its "
       "default 0.1"},
      {"-inf",
       "input.toml:3: [mouse] sensitivity = -inf is not a finite number; keeping its "
       "default 0.1"},
      {"1e300",
       "input.toml:3: [mouse] sensitivity = 1e+300 is outside 0.001 .. 10.0; keeping "
       "its default 0.1"},
      {"0",
       "input.toml:3: [mouse] sensitivity = 0 is outside 0.001 .. 10.0; keeping its "
       "default 0.1"},
      {"-2.5",
       "input.toml:3: [mouse] sensitivity = -2.5 is outside 0.001 .. 10.0; keeping its "
       "default 0.1"},
      {"\"fast\"", "input.toml:3: [mouse] sensitivity must be a number; keeping its default 0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<std::string> messages;
    const Bindings b = devices::parseBindings(
        std::string("[mouse]\ninvert_y = true\nsensitivity = ") + c.value + "\n", "input.toml",
        messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], c.message);
    EXPECT_EQ(b.mouseSensitivity, Bindings{}.mouseSensitivity);
    EXPECT_TRUE(b.invertMouseY) << "the rest of the file is kept";
    // Written back, it reads again without a fault.
    messages.clear();
    devices::parseBindings(devices::bindingsFileText(b), "input.toml", messages);
    // front() is evaluated only if the check fails, which is when the vector has an entry; gtest
    // does not run the streamed part on success.
    EXPECT_TRUE(messages.empty()) << messages.front();
  }
  std::vector<std::string> messages;
  // The second number has its own range and default: 5 is over 0.9, so 0.2 stays.
  devices::parseBindings("[mouse]\nstick_dead_zone = 5\n", "input.toml", messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "input.toml:2: [mouse] stick_dead_zone = 5 is outside 0.0 .. 0.9; "
            "keeping its default 0.2");

  // A program that sets a number no file may hold still writes a file that reads back.
  Bindings odd;
  // Set directly on the struct, these values never pass the parser's range checks, so the writer
  // has to cope with them itself.
  odd.mouseSensitivity = std::nanf("");
  odd.stickDeadZone = INFINITY;
  messages.clear();
  const Bindings back =
      devices::parseBindings(devices::bindingsFileText(odd), "input.toml", messages);
  EXPECT_TRUE(messages.empty()) << messages.front();
  // Compared with the defaults and not with odd, since the values in odd cannot be kept, and a NaN
  // would not even equal itself.
  EXPECT_EQ(back.mouseSensitivity, Bindings{}.mouseSensitivity);
  EXPECT_EQ(back.stickDeadZone, Bindings{}.stickDeadZone);
}

// Every key and button name in some action, actions with any characters in their names, and
// numbers that print long: all of it reads back exactly as written.
TEST(ConfigRoundTrip, EveryBindingReadsBackAsWritten) {
  std::vector<std::string> keys;
  // Walks a range wider than the known codes, negative ones included, and keeps those that have a
  // name; an empty name means the code has none.
  for (int code = -10; code < 400; ++code)
    if (std::string name = devices::keyName(code); !name.empty()) keys.push_back(name);
  // Guards the test itself: with few or no names collected, the round trip below would prove
  // little.
  ASSERT_GT(keys.size(), 60u);
  const std::vector<std::string> buttons = {
      "South", "East",      "West",       "North",  "LeftBumper", "RightBumper", "Back",    "Start",
      "Guide", "LeftThumb", "RightThumb", "DpadUp", "DpadRight",  "DpadDown",    "DpadLeft"};
  // A name that is not a known button fails here, with its text, before it can be mistaken for a
  // round trip fault.
  for (const std::string& b : buttons) ASSERT_TRUE(devices::isPadButtonName(b)) << b;

  Bindings b = devices::defaultBindings();
  // Names that a bare TOML key cannot hold: spaces, dots, quotes, backslashes, control characters,
  // the empty name, and text that looks like a header, a comment or an assignment. The writer must
  // quote or escape them, or the file would read back as something else.
  const std::vector<std::string> actions = {"Forward",
                                            "Plain_name-2",
                                            "with space",
                                            "dot.ted",
                                            "quote\"d",
                                            "back\\slash",
                                            "del\x7f",
                                            "bell\x07tab\tnew\nline",
                                            "",
                                            "=",
                                            "[keys]",
                                            "#hash",
                                            "\xc3\xa9l\xc3\xa8ve",
                                            "Mouse1"};
  // Deals the keys out in turn over the 14 actions, so key 0 and key 14 both go to "Forward". With
  // more than 60 keys, each action gets at least four, and the order within a list is tested too.
  for (std::size_t i = 0; i < keys.size(); ++i)
    b.keys[actions[i % actions.size()]].push_back(keys[i]);
  // A step of 5 shares no factor with 14, so the buttons reach every action: button 1 goes to
  // action 5, button 3 to action 15 % 14 = 1, and button 14 to action 70 % 14 = 0, the second one
  // for "Forward".
  for (std::size_t i = 0; i < buttons.size(); ++i)
    b.pad[actions[(i * 5) % actions.size()]].push_back(buttons[i]);
  // An action bound to nothing must come back as an empty list, not vanish from the table.
  b.keys["Empty"] = {};
  b.invertMouseY = true;
  // Starts and ends on the limits of the allowed range, 0.001 and 10.0. A value such as 1/3 needs
  // up to nine significant digits to come back as the same float.
  for (float sensitivity : {0.001f, 0.1f, 0.123456789f, 1.0f / 3.0f, 7.77777f, 10.0f}) {
    SCOPED_TRACE(sensitivity);
    b.mouseSensitivity = sensitivity;
    // Divided by 20, the largest value gives 0.5, which stays inside the 0.0 to 0.9 allowed for
    // the dead zone.
    b.stickDeadZone = sensitivity / 20.0f;
    const std::string text = devices::bindingsFileText(b);
    EXPECT_EQ(text.find('\x7f'), std::string::npos) << "no raw control character";
    std::vector<std::string> messages;
    const Bindings back = devices::parseBindings(text, "input.toml", messages);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(back.keys, b.keys);
    EXPECT_EQ(back.pad, b.pad);
    // Exact comparison is meant: rounding in the written text would show up here.
    EXPECT_EQ(back.mouseSensitivity, b.mouseSensitivity);
    EXPECT_EQ(back.stickDeadZone, b.stickDeadZone);
    EXPECT_EQ(back.invertMouseY, b.invertMouseY);
  }
}

TEST(ConfigMessages, ManyFaultsGiveAFewLinesAndACount) {
  std::string text = "[keys]\n";
  // The text comes to 888,897 bytes, under the size limit of 1,048,576. Many more lines would have
  // it refused whole, with one message instead of 50,000 faults.
  for (int i = 0; i < 50000; ++i) text += "A" + std::to_string(i) + " = [\"Nope\"]\n";
  std::vector<std::string> messages = {"an earlier line"};
  devices::parseBindings(text, "input.toml", messages);
  // The line already in the vector is kept and does not use up the allowance. After it come the 20
  // messages shown and one line counting the rest: 50,000 - 20 = 49,980.
  ASSERT_EQ(messages.size(), 1u + devices::kConfigMessages + 1u);
  EXPECT_EQ(messages[0], "an earlier line");
  EXPECT_EQ(messages.back(), "input.toml: 49980 more problems not shown");

  // A hostile name is shown short and without its control characters.
  messages.clear();
  // The key is 505 characters long and starts with an escape byte. The checks do not fix the
  // wording, only that the byte is absent and the whole message stays under 200 characters.
  devices::parseBindings("[keys]\n\"\x1b[31m" + std::string(500, 'x') + "\" = [\"Nope\"]\n",
                         "input.toml", messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].find('\x1b'), std::string::npos);
  EXPECT_LT(messages[0].size(), 200u) << messages[0];
}

// The most a file may bind is written back well within the size it may be read at.
TEST(ConfigMessages, TablesAreBoundedSoTheirTextReadsBack) {
  // Goes over three limits at once: the number of new actions, the length of a name (65
  // characters) and the number of keys for one action (17 for "Pick").
  std::string text = "[keys]\n";
  for (int i = 0; i < 300; ++i) text += "A" + std::to_string(i) + " = [\"Q\"]\n";
  text += std::string(65, 'L') + " = [\"Q\"]\n";
  text += "Pick = [" + repeated("\"Q\", ", 16) + "\"Q\"]\n";
  std::vector<std::string> messages;
  const Bindings b = devices::parseBindings(text, "input.toml", messages);
  const std::size_t builtIn = devices::defaultBindings().keys.size();
  // Built-in actions do not count towards the limit, so 256 new ones fit beside them.
  EXPECT_EQ(b.keys.size(), builtIn + devices::kMaxActions);
  // A list that is too long is dropped whole and the built-in keys stay; it is not cut to the
  // allowed length.
  EXPECT_EQ(b.keys.at("Pick"), devices::defaultBindings().keys.at("Pick"));
  // 44 actions past the limit, the long name and the long list: 20 lines and a count.
  ASSERT_EQ(messages.size(), devices::kConfigMessages + 1);
  EXPECT_NE(messages[0].find(": more than 256 actions of its own; ignored"), std::string::npos)
      << messages[0];
  // 300 - 256 = 44 surplus actions and the two other faults make 46; 20 are shown, so 26 remain.
  EXPECT_EQ(messages.back(), "input.toml: 26 more problems not shown");

  // Builds the largest tables the limits allow, to measure the longest text the writer can be
  // asked for within them.
  Bindings most = devices::defaultBindings();
  for (std::size_t i = 0; i < devices::kMaxActions; ++i) {
    // The index takes up to three digits, so three characters are left for it and no name passes
    // the limit. The filler is a control character that has to be written as an escape, which
    // makes each name longer in the file than in memory.
    const std::string action = std::to_string(i) + std::string(devices::kMaxActionName - 3, '\x7f');
    // The same name many times over is allowed and must be kept, since the tables are compared
    // whole below.
    most.keys[action] = std::vector<std::string>(devices::kMaxNamesPerAction, "KeypadEnter");
    most.pad[action] = std::vector<std::string>(devices::kMaxNamesPerAction, "RightBumper");
  }
  const std::string written = devices::bindingsFileText(most);
  // Asking for less than half leaves room before a file written by the program could grow too
  // large for it to read.
  EXPECT_LT(written.size(), files::sizeLimit(files::FileKind::config) / 2);
  messages.clear();
  const Bindings back = devices::parseBindings(written, "input.toml", messages);
  EXPECT_TRUE(messages.empty()) << messages.front();
  // Compared inside EXPECT_TRUE, so a failure prints the short note and not both large tables.
  EXPECT_TRUE(back.keys == most.keys && back.pad == most.pad) << "not read back as written";
}

// Only the path is prepared; input.toml does not exist until a test or the loader makes it. dir
// has to come before file, which is built from it.
class ConfigFiles : public ::testing::Test {
 protected:
  vel::test::TempDir dir{"vellicor-config"};
  const fs::path file = dir.path() / "input.toml";
};

// What is no regular file (or is too large) is refused at once with a message naming it, and
// left as it is: the defaults are used.
TEST_F(ConfigFiles, HostileBindingsFilesAreRefusedWithoutWaiting) {
  struct Case {
    const char* what;
    // A plain function pointer, which works because the lambdas below capture nothing. They return
    // void, as ASSERT_EQ requires, and a failed ASSERT_EQ leaves only the lambda, not the test.
    void (*make)(const fs::path&);
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       "a named pipe, not a regular file"},
      {"a folder", [](const fs::path& f) { fs::create_directories(f / "x"); },
       "a folder, not a regular file"},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       "a device, not a regular file"},
      {"2 GB of nothing",
       [](const fs::path& f) {
         // Braces are needed: with parentheses this would declare a variable called f instead of
         // creating the file.
         std::ofstream{f};
         fs::resize_file(f, 2'000'000'000ULL);
       },
       "a file of 2000000000 bytes, over the limit of 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one path, so the previous entry has to go first. For the link this removes
    // the link itself, not /dev/zero, and on the first pass there is nothing to remove.
    fs::remove_all(file);
    c.make(file);
    // symlink_status does not follow links, so the link case records a link here. The same call
    // after loading shows whether it was replaced, by a defaults file for example.
    const auto type = fs::symlink_status(file).type();
    std::vector<std::string> messages;
    const Bindings b = devices::loadBindings(file, messages);
    EXPECT_EQ(b.keys, devices::defaultBindings().keys);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "input: cannot read " + file.string() + ": " + c.reason +
                               "; using the default bindings");
    EXPECT_EQ(fs::symlink_status(file).type(), type) << "left as it was";
  }
}

// The first start writes the defaults; a link planted where the temporary file used to go is
// never written through.
TEST_F(ConfigFiles, ALinkPlantedBesideTheFileIsNeverWrittenThrough) {
  const fs::path victim = dir.path() / "victim";
  std::ofstream(victim) << "precious";
  // Leads from input.toml.tmp to the victim; input.toml itself is absent, which is what makes the
  // loader write the defaults.
  fs::create_symlink(victim, file.string() + ".tmp");
  std::vector<std::string> messages;
  devices::loadBindings(file, messages);
  ASSERT_EQ(messages.size(), 1u);
  // The one message reports success, so the planted link does not stop the first start from
  // writing its file.
  EXPECT_EQ(messages[0], "input: wrote the default bindings to " + file.string());
  EXPECT_EQ(contents(victim), "precious");
  EXPECT_EQ(contents(file), devices::defaultBindingsFile());
  // A folder where the file should be written says so.
  std::string error;
  // The inner folder keeps "taken.toml" from being empty, so it cannot simply be swapped for a
  // file.
  fs::create_directories(dir.path() / "taken.toml" / "x");
  // Saving reports through its return value and error, not through a list of messages as loading
  // does, and the text must name the path as well as the reason.
  EXPECT_FALSE(devices::saveBindings(dir.path() / "taken.toml", Bindings{}, error));
  EXPECT_EQ(error, "cannot write " + (dir.path() / "taken.toml").string() +
                       ": a folder, not a regular file");
}

}  // namespace
}  // namespace vel

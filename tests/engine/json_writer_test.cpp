// The JSON writer against the library the tests read JSON with: the same bytes for strings
// with control characters and broken UTF-8 and for indented documents, so files and dumps
// written before it read and compare the same.
#include "engine/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace vel::json {
namespace {

// Checks the writer's numbers against fixed text, and its strings and documents against what
// nlohmann::json dumps for the same input. Each helper starts from an empty string, so a
// comparison sees just what one call appended.
std::string number(double v) {
  std::string out;
  appendNumber(out, v);
  return out;
}

std::string written(std::string_view s) {
  std::string out;
  appendString(out, s);
  return out;
}

// Passing false keeps valid non-ASCII bytes unescaped, and replace puts U+FFFD where UTF-8 is
// broken; the default strict handler would throw there.
std::string libraryString(std::string_view s) {
  return nlohmann::json(std::string(s))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(JsonWriter, NumbersInAShortFormThatReadsBack) {
  // Fixed notation runs from 0.0001 to below 1e15, with .0 kept on whole numbers; NaN and infinity
  // have no JSON form and become null.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},        {-0.0, "-0.0"},
      {1.0, "1.0"},        {-2.5, "-2.5"},
      {0.1, "0.1"},        {100.0, "100.0"},
      {0.0001, "0.0001"},  {0.00001, "1e-05"},
      {1e15, "1e+15"},     {123456789012345.0, "123456789012345.0"},
      {1.5e16, "1.5e+16"}, {1e100, "1e+100"},
      {5e-324, "5e-324"},  {NAN, "null"},
      {INFINITY, "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number(c.value), c.text) << c.value;
  }
}

TEST(JsonWriter, StringsEscapedAndBrokenUtf8Replaced) {
  // The explicit length 13 carries the third string past its embedded NUL, up to and including the
  // literal's terminator.
  const std::string cases[] = {
      "plain",
      "quote \" and \\ backslash",
      std::string("nul \0 tab \t\x1f", 13),
      "caf\xC3\xA9",
      "lone \xC3",
      "overlong \xC0\xAF",
      "surrogate \xED\xA0\x80",
      "cut \xE2\x82",
      "past the end \xF4\x90\x80\x80",
      "\xF0\x9F\x90\xAF tiger",
      "\xE2\x82x",
      "\x7F del",
  };
  for (const std::string& s : cases) EXPECT_EQ(written(s), libraryString(s)) << s;

  // The fixed seed repeats the same strings on each run, with lengths 0 to 11.
  std::mt19937 random(11);
  for (int i = 0; i < 5000; ++i) {
    std::string s(random() % 12, '\0');
    for (char& c : s) c = static_cast<char>(random() % 256);
    ASSERT_EQ(written(s), libraryString(s));
  }
}

TEST(JsonWriter, DocumentsIndentedOrOnOneLine) {
  for (int indent : {-1, 2}) {
    Writer w(indent);
    w.beginObject().key("name").value("Player").key("active").value(true);
    w.key("position").beginArray().value(0.5).value(1.0).value(std::int64_t{-3}).endArray();
    // Empty containers stay [] and {} even when indenting.
    w.key("components").beginArray().endArray();
    w.key("fields").beginObject().endObject();
    w.key("target").null();
    w.key("children").beginArray().beginObject().key("tag").value("").endObject().endArray();
    w.endObject();

    // Plain nlohmann::json would sort the keys; ordered_json keeps insertion order, matching the
    // writer's calls.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["name"] = "Player";
    j["active"] = true;
    j["position"] = nlohmann::ordered_json::array({0.5, 1.0, -3});
    j["components"] = nlohmann::ordered_json::array();
    j["fields"] = nlohmann::ordered_json::object();
    j["target"] = nullptr;
    // The innermost pair starts with a string, so it becomes a member, giving [{"tag":""}].
    j["children"] = nlohmann::ordered_json::array({{{"tag", ""}}});
    EXPECT_EQ(w.text(), j.dump(indent)) << indent;
  }
}

}  // namespace
}  // namespace vel::json

// The one JSON writer of the game: strings escaped (a byte outside valid UTF-8 becomes U+FFFD),
// numbers in a short form that reads back, and documents written value by value, on one line or
// indented. Reading stays with the scene loader's parser (engine/scene_files).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel::json {

// Appends `text` in double quotes: quotes, backslashes and control characters escaped, other
// characters as they are, and each maximal invalid part of a UTF-8 sequence as one U+FFFD.
void appendString(std::string& out, std::string_view text);
// The inside of such a string, without the quotes.
void appendStringContent(std::string& out, std::string_view text);
// Appends `value` in a short form that reads back: "1.0" for a whole number, an exponent below
// 1e-4 and from 1e15 on ("1e-05", "1.5e+16"); "null" for NaN and infinities.
void appendNumber(std::string& out, double value);

// A document written value by value. With `indent` >= 0 every member and item stands on its own
// line, indented by that many spaces per level ("key": value); below 0 it is all on one line
// without spaces. Empty objects and arrays are written "{}" and "[]".
class Writer {
 public:
  explicit Writer(int indent = -1) : indent_(indent) {}

  Writer& beginObject();
  Writer& endObject();
  Writer& beginArray();
  Writer& endArray();
  // The key of the next value of the object being written.
  Writer& key(std::string_view name);
  Writer& value(std::string_view text);
  Writer& value(const char* text) { return value(std::string_view(text)); }
  Writer& value(const std::string& text) { return value(std::string_view(text)); }
  Writer& value(bool b);
  Writer& value(std::int64_t i);
  Writer& value(std::int32_t i) { return value(static_cast<std::int64_t>(i)); }
  Writer& value(double d);
  Writer& null();

  const std::string& text() const { return out_; }

 private:
  void beforeValue();
  void newLine(std::size_t depth);
  void close(char bracket);

  std::string out_;
  int indent_;
  std::vector<std::size_t> counts_;  // per open container: the values written into it
  bool afterKey_ = false;
};

}  // namespace vel::json

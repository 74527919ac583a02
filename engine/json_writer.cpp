/*
 * Appends JSON straight to one string, without building a tree. Values, keys and opening brackets
 * first pass through beforeValue, which settles commas and line breaks from a stack of
 * per-container counts and a flag left by key; closing brackets go through close, which pops that
 * stack. The caller must pair begins with ends and give each object member a key before its value.
 */
#include "engine/json_writer.h"

#include <nlohmann/json.hpp>

#include "platform/utf8.h"

namespace vel::json {

void appendStringContent(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::size_t i = 0;
  while (i < text.size()) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u < 0x80) {
      switch (u) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
          } else {
            out += static_cast<char>(u);
          }
      }
      ++i;
      continue;
    }
    const utf8::Decoded d = utf8::decode(text, i);
    if (d.valid)
      out.append(text.substr(i, d.length));
    else
      out += kReplacement;
    i += d.length;
  }
}

void appendString(std::string& out, std::string_view text) {
  out += '"';
  appendStringContent(out, text);
  out += '"';
}

void appendNumber(std::string& out, double value) {
  // The library's number form (its shortest-digits search, "1.0" for whole numbers), kept so
  // that dumps and messages read as they always have; text only, no tree is built.
  out += nlohmann::json(value).dump();
}

// The cast needs indent_ to be zero or more, so callers test it first; a negative one would turn
// into a huge count.
void Writer::newLine(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * static_cast<std::size_t>(indent_), ' ');
}

// A value after its key adds nothing, because key() already made this call for the pair and a
// member must count once. In {"a":1,"b":2} the count is 0 at "a", so no comma, and 1 at "b", so
// one.
void Writer::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (counts_.empty()) return;
  if (counts_.back()++ > 0) out_ += ',';
  if (indent_ >= 0) newLine(counts_.size());
}

// Needs an open container. Popping before the line break puts the bracket at the parent's depth.
void Writer::close(char bracket) {
  const bool empty = counts_.back() == 0;
  counts_.pop_back();
  if (!empty && indent_ >= 0) newLine(counts_.size());
  out_ += bracket;
}

Writer& Writer::beginObject() {
  // Runs before the push, so the new object counts as an item of its parent, not of itself.
  beforeValue();
  out_ += '{';
  counts_.push_back(0);
  return *this;
}

Writer& Writer::endObject() {
  close('}');
  return *this;
}

Writer& Writer::beginArray() {
  beforeValue();
  out_ += '[';
  counts_.push_back(0);
  return *this;
}

Writer& Writer::endArray() {
  close(']');
  return *this;
}

Writer& Writer::key(std::string_view name) {
  beforeValue();
  appendString(out_, name);
  out_ += indent_ >= 0 ? ": " : ":";
  afterKey_ = true;
  return *this;
}

Writer& Writer::value(std::string_view text) {
  beforeValue();
  appendString(out_, text);
  return *this;
}

Writer& Writer::value(bool b) {
  beforeValue();
  out_ += b ? "true" : "false";
  return *this;
}

Writer& Writer::value(std::int64_t i) {
  beforeValue();
  out_ += std::to_string(i);
  return *this;
}

Writer& Writer::value(double d) {
  beforeValue();
  appendNumber(out_, d);
  return *this;
}

Writer& Writer::null() {
  beforeValue();
  out_ += "null";
  return *this;
}

}  // namespace vel::json

// The loader's own JSON tree: read once, in one linear pass, with a nesting limit, into a few
// large blocks. Objects keep their members in file order (errors come in that order) and may
// be searched linearly, since scene objects have few keys; a duplicate key is an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vel::scene_files {

class Json {
 public:
  enum class Type : std::uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object };

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isBool() const { return type_ == Type::Bool; }
  bool isString() const { return type_ == Type::String; }
  bool isArray() const { return type_ == Type::Array; }
  bool isObject() const { return type_ == Type::Object; }
  bool isInteger() const { return type_ == Type::Int || type_ == Type::Uint; }
  bool isNumber() const { return isInteger() || type_ == Type::Float; }

  bool boolean() const { return b_; }
  std::string_view str() const { return {s_, count_}; }
  // Integers: Int holds a negative or small value, Uint one above the int64 range.
  std::int64_t integer() const { return i_; }
  std::uint64_t unsignedInteger() const { return u_; }
  double number() const;

  // Arrays and objects: their entries in file order.
  std::size_t size() const { return type_ == Type::Array || type_ == Type::Object ? count_ : 0; }
  const Json& operator[](std::size_t i) const { return items_[i]; }
  std::span<const Json> items() const { return {items_, size()}; }
  // Objects: the key of entry i, and the first entry with a key (nullptr when absent).
  std::string_view key(std::size_t i) const { return keys_[i]; }
  const Json* find(std::string_view key) const;
  bool has(std::string_view key) const { return find(key) != nullptr; }

  Json() : i_(0) {}

 private:
  friend class JsonArena;
  friend class JsonBuilder;
  Type type_ = Type::Null;
  bool b_ = false;
  std::uint32_t count_ = 0;
  union {
    std::int64_t i_;
    std::uint64_t u_;
    double d_;
    const char* s_;
  };
  const Json* items_ = nullptr;
  const std::string_view* keys_ = nullptr;
};

// Owns the memory of parsed trees and of values the loader makes itself (click bindings).
class JsonArena {
 public:
  char* chars(std::size_t n);
  Json* values(std::size_t n);
  std::string_view* keys(std::size_t n);
  std::string_view copy(std::string_view s);
  // Keeps a whole text as long as the arena lives.
  std::string_view keep(std::string&& text);
  Json string(std::string_view s);
  Json array(std::span<const Json> items);

 private:
  void* raw(std::size_t bytes, std::size_t align);
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::deque<std::string> texts_;  // never moved: short texts live inside their string
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
};

// Parses `text` into `arena`. On failure returns nullptr and sets `why` (a syntax error with
// its line and column, a nesting deeper than `maxDepth`, a duplicate key).
const Json* parseJson(std::string_view text, std::size_t maxDepth, JsonArena& arena,
                      std::string& why);
// The same, the arena keeping the text: strings without escapes are not copied but point into
// it.
const Json* parseJson(std::string&& text, std::size_t maxDepth, JsonArena& arena, std::string& why);

// The folder of `file` (a lexically normal path) joined with `rel`, as lexically_normal() gives
// it, without its cost for the usual reference: plain names after any leading "../", each
// "../" climbing out of a plain name of the folder. Empty for any other kind of path, which
// the caller then joins the general way.
std::string joinNormal(std::string_view file, std::string_view rel);

// files::readFile then parseJson, for the scene index and other small files of the scenes folder.
const Json* readJsonFile(const std::filesystem::path& file, JsonArena& arena, std::string& why,
                         std::size_t maxBytes = 8 * 1024 * 1024, std::size_t maxDepth = 100);

// Line and column (both from 1) of byte offset `offset` of `text`.
void lineColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column);

// Short renderings of a value for messages, cut with "..." past 40 characters however large or
// deep the value: `describe` gives `"abc"`, `2.5`, `an array`, `an object`; `excerpt` gives
// the value's text (`[1,2]`).
std::string describe(const Json& value);
std::string excerpt(const Json& value);
// A string quoted and escaped for messages, cut the same way past `max` characters.
std::string inQuotes(std::string_view s, std::size_t max = 40);

}  // namespace vel::scene_files

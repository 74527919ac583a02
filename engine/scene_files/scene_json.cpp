// The scene JSON tree's values: access, the arena that owns them, and their short renderings
// for messages. The parser that builds the tree is in scene_json_parser.cpp.
#include "engine/scene_files/scene_json.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/json_writer.h"

namespace vel::scene_files {

double Json::number() const {
  switch (type_) {
    case Type::Int:
      return static_cast<double>(i_);
    case Type::Uint:
      return static_cast<double>(u_);
    case Type::Float:
      return d_;
    default:
      return 0;
  }
}

const Json* Json::find(std::string_view key) const {
  if (type_ != Type::Object) return nullptr;
  for (std::uint32_t i = 0; i < count_; ++i)
    if (keys_[i] == key) return &items_[i];
  return nullptr;
}

// ---- arena ---------------------------------------------------------------------------------

void* JsonArena::raw(std::size_t bytes, std::size_t align) {
  const std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
  if (next_ == nullptr || pad + bytes > left_) {
    // Blocks grow with the data, so a file costs a handful of allocations.
    const std::size_t size = std::max<std::size_t>(bytes + align, 64 * 1024);
    blocks_.emplace_back(new std::byte[size]);  // left uninitialised: every byte is written
    next_ = blocks_.back().get();
    left_ = size;
    return raw(bytes, align);
  }
  std::byte* p = next_ + pad;
  next_ = p + bytes;
  left_ -= pad + bytes;
  return p;
}

char* JsonArena::chars(std::size_t n) {
  return static_cast<char*>(raw(n, 1));
}
Json* JsonArena::values(std::size_t n) {
  return static_cast<Json*>(raw(n * sizeof(Json), alignof(Json)));
}
std::string_view* JsonArena::keys(std::size_t n) {
  return static_cast<std::string_view*>(
      raw(n * sizeof(std::string_view), alignof(std::string_view)));
}

std::string_view JsonArena::copy(std::string_view s) {
  if (s.empty()) return {};
  char* p = chars(s.size());
  std::memcpy(p, s.data(), s.size());
  return {p, s.size()};
}

std::string_view JsonArena::keep(std::string&& text) {
  return texts_.emplace_back(std::move(text));
}

Json JsonArena::string(std::string_view s) {
  Json j;
  j.type_ = Json::Type::String;
  const std::string_view stored = copy(s);
  j.s_ = stored.data();
  j.count_ = static_cast<std::uint32_t>(stored.size());
  return j;
}

Json JsonArena::array(std::span<const Json> items) {
  Json j;
  j.type_ = Json::Type::Array;
  j.count_ = static_cast<std::uint32_t>(items.size());
  Json* out = values(items.size());
  std::uninitialized_copy(items.begin(), items.end(), out);
  j.items_ = out;
  return j;
}

// ---- messages ------------------------------------------------------------------------------

namespace {

constexpr std::size_t kExcerpt = 40;

std::string cut(std::string s) {
  if (s.size() > kExcerpt) s = s.substr(0, kExcerpt - 3) + "...";
  return s;
}

// Appends JSON text of `j` to `out`, stopping once `out` is past the excerpt's length.
void render(const Json& j, std::string& out) {
  if (out.size() > kExcerpt) return;
  switch (j.type()) {
    case Json::Type::Null:
      out += "null";
      break;
    case Json::Type::Bool:
      out += j.boolean() ? "true" : "false";
      break;
    case Json::Type::Int:
      out += std::to_string(j.integer());
      break;
    case Json::Type::Uint:
      out += std::to_string(j.unsignedInteger());
      break;
    case Json::Type::Float:
      json::appendNumber(out, j.number());
      break;
    case Json::Type::String:
      out += inQuotes(j.str());
      break;
    case Json::Type::Array:
    case Json::Type::Object:
      out += j.isArray() ? '[' : '{';
      for (std::size_t i = 0; i < j.size() && out.size() <= kExcerpt; ++i) {
        if (i > 0) out += ',';
        if (j.isObject()) {
          out += inQuotes(j.key(i));
          out += ':';
        }
        render(j[i], out);
      }
      out += j.isArray() ? ']' : '}';
      break;
  }
}

}  // namespace

std::string describe(const Json& value) {
  if (value.isArray()) return "an array";
  if (value.isObject()) return "an object";
  return excerpt(value);
}

std::string excerpt(const Json& value) {
  std::string out;
  render(value, out);
  return cut(std::move(out));
}

std::string inQuotes(std::string_view s, std::size_t max) {
  // Escaped, so that a name from a file never puts a raw line break into a message.
  std::string q;
  json::appendString(q, s.substr(0, max + 1));
  if (q.size() > max) q = q.substr(0, max - 3) + "...";
  return q;
}

}  // namespace vel::scene_files

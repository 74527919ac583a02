// Reading scene files: bounded whole-file reads and a JSON tree built from the library's
// event parser (which keeps its own stack, so no input can exhaust ours).
#include "engine/scene_files/scene_json.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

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
    blocks_.push_back(std::make_unique<std::byte[]>(size));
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
  return static_cast<std::string_view*>(raw(n * sizeof(std::string_view), alignof(std::string_view)));
}

std::string_view JsonArena::copy(std::string_view s) {
  if (s.empty()) return {};
  char* p = chars(s.size());
  std::memcpy(p, s.data(), s.size());
  return {p, s.size()};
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

// ---- parsing -------------------------------------------------------------------------------

// Receives the parser's events. Finished values wait on one stack; a closing bracket moves
// its container's entries into the arena in one block, so the tree is contiguous and built in
// time linear in the input.
class JsonBuilder {
 public:
  using Lib = nlohmann::json;

  JsonBuilder(std::string_view text, std::size_t maxDepth, JsonArena& arena)
      : text_(text), maxDepth_(maxDepth), arena_(arena) {}

  bool null() { return push(Json{}); }
  bool boolean(bool v) {
    Json j;
    j.type_ = Json::Type::Bool;
    j.b_ = v;
    return push(j);
  }
  bool number_integer(Lib::number_integer_t v) {
    Json j;
    j.type_ = Json::Type::Int;
    j.i_ = v;
    return push(j);
  }
  bool number_unsigned(Lib::number_unsigned_t v) {
    Json j;
    if (v <= static_cast<std::uint64_t>(INT64_MAX)) {
      j.type_ = Json::Type::Int;
      j.i_ = static_cast<std::int64_t>(v);
    } else {
      j.type_ = Json::Type::Uint;
      j.u_ = v;
    }
    return push(j);
  }
  bool number_float(Lib::number_float_t v, const Lib::string_t&) {
    Json j;
    j.type_ = Json::Type::Float;
    j.d_ = v;
    return push(j);
  }
  bool string(Lib::string_t& v) { return push(arena_.string(v)); }
  bool binary(Lib::binary_t&) { return false; }  // not produced by JSON text

  bool start_object(std::size_t) { return open(Json::Type::Object); }
  bool key(Lib::string_t& k) {
    keys_.push_back(arena_.copy(k));
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::Type::Array); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // The position is the count of characters read, so the culprit is the one before it.
    std::size_t line = 0, column = 0;
    lineColumn(text_, position > 0 ? position - 1 : 0, line, column);
    std::string reason = e.what();
    // Keep the library's reason, without its own prefix and position.
    if (auto colon = reason.find(": "); colon != std::string::npos)
      reason = reason.substr(colon + 2);
    why_ = "JSON syntax error at line " + std::to_string(line) + ", column " +
           std::to_string(column) + ": " + reason;
    return false;
  }

  const Json* result() {
    if (!why_.empty() || values_.size() != 1) return nullptr;
    Json* root = arena_.values(1);
    *root = values_.front();
    return root;
  }
  std::string& why() { return why_; }

 private:
  struct Open {
    Json::Type type;
    std::size_t firstValue, firstKey;
  };

  bool push(const Json& j) {
    values_.push_back(j);
    return true;
  }
  bool open(Json::Type type) {
    if (open_.size() >= maxDepth_) {
      why_ = "JSON nested deeper than " + std::to_string(maxDepth_) + " levels";
      return false;
    }
    open_.push_back({type, values_.size(), keys_.size()});
    return true;
  }
  bool close() {
    const Open o = open_.back();
    open_.pop_back();
    Json j;
    j.type_ = o.type;
    const std::size_t n = values_.size() - o.firstValue;
    j.count_ = static_cast<std::uint32_t>(n);
    Json* items = arena_.values(n);
    std::uninitialized_copy(values_.begin() + static_cast<std::ptrdiff_t>(o.firstValue),
                            values_.end(), items);
    j.items_ = items;
    values_.resize(o.firstValue);
    if (o.type == Json::Type::Object) {
      std::string_view* keys = arena_.keys(n);
      std::uninitialized_copy(keys_.begin() + static_cast<std::ptrdiff_t>(o.firstKey), keys_.end(),
                              keys);
      j.keys_ = keys;
      keys_.resize(o.firstKey);
      if (!uniqueKeys(keys, n)) return false;
    }
    return push(j);
  }
  // Sorting a copy keeps the check at n log n however many keys an object has.
  bool uniqueKeys(const std::string_view* keys, std::size_t n) {
    sorted_.assign(keys, keys + n);
    std::sort(sorted_.begin(), sorted_.end());
    auto dup = std::adjacent_find(sorted_.begin(), sorted_.end());
    if (dup == sorted_.end()) return true;
    why_ = "JSON object with the key " + inQuotes(*dup) + " twice";
    return false;
  }

  std::string_view text_;
  std::size_t maxDepth_;
  JsonArena& arena_;
  std::vector<Json> values_;
  std::vector<std::string_view> keys_;
  std::vector<Open> open_;
  std::vector<std::string_view> sorted_;
  std::string why_;
};

const Json* parseJson(std::string_view text, std::size_t maxDepth, JsonArena& arena,
                      std::string& why) {
  JsonBuilder builder(text, maxDepth, arena);
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  const Json* root = ok ? builder.result() : nullptr;
  if (root == nullptr) why = builder.why().empty() ? "not a JSON document" : builder.why();
  return root;
}

bool readFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out,
              std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    why = std::filesystem::exists(file, ec) ? "not a regular file" : "file not found";
    return false;
  }
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > maxBytes) {
    why = ec ? "cannot read the file"
             : "file of " + std::to_string(size) + " bytes is over the limit of " +
                   std::to_string(maxBytes) + " bytes";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  out.resize(static_cast<std::size_t>(size));
  if (!in || !in.read(out.data(), static_cast<std::streamsize>(size)) ||
      in.peek() != std::ifstream::traits_type::eof()) {
    why = "cannot read the file";
    return false;
  }
  return true;
}

const Json* readJsonFile(const std::filesystem::path& file, JsonArena& arena, std::string& why,
                         std::size_t maxBytes, std::size_t maxDepth) {
  std::string text;
  if (!readFile(file, maxBytes, text, why)) return nullptr;
  return parseJson(text, maxDepth, arena, why);
}

void lineColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column) {
  if (offset > text.size()) offset = text.size();
  line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  column = offset - lineStart + 1;
}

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
      out += nlohmann::json(j.number()).dump();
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

std::string inQuotes(std::string_view s) {
  // Escaped, so that a name from a file never puts a raw line break into a message.
  return cut(nlohmann::json(std::string(s.substr(0, kExcerpt + 1)))
                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace vel::scene_files

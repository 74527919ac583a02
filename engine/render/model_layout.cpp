// What a model file's text must hold before the glTF reader sees it (see model_layout.h).
#include "engine/render/model_layout.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/render/model.h"
#include "engine/scene_files/scene_json.h"

namespace vel::render::model_layout {

namespace {

using Limits = ModelLimits;
using scene_files::Json;

std::string str(std::size_t n) {
  return std::to_string(n);
}

// A whole number of at least 0, as the glTF reader takes an offset or a length.
bool whole(const Json* j, std::uint64_t& out) {
  if (j == nullptr) return false;
  if (j->type() == Json::Type::Uint) {
    out = j->unsignedInteger();
    return true;
  }
  if (j->type() == Json::Type::Int && j->integer() >= 0) {
    out = static_cast<std::uint64_t>(j->integer());
    return true;
  }
  return false;
}

// An index member that, when it is an integer at all, must name one of `count` entries.
bool indexFits(const Json& o, std::string_view key, std::size_t count) {
  const Json* j = o.find(key);
  if (j == nullptr || !j->isInteger()) return true;  // absent or not a number: the reader refuses
  return j->type() == Json::Type::Int && j->integer() >= 0 &&
         static_cast<std::uint64_t>(j->integer()) < count;
}

// About the number of values in JSON text, counted before anything is parsed: the reader keeps
// several copies of every value (its "extras" among them), so their number costs memory, far
// more than the bytes of the text do.
std::size_t jsonValues(std::string_view text) {
  std::size_t values = 1;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == ',' || c == '[' || c == '{') {
      ++values;
    }
  }
  return values;
}

}  // namespace

// The glTF reader itself hands an image's buffer view to its decoder without checking it, and
// turns nested "extras" into values recursively. So before it sees the text: the nesting is
// kept shallow, the values few, and every buffer view must lie inside the buffer it names.
bool checkLayout(std::string_view text, std::string& error) {
  if (jsonValues(text) > Limits::kJsonValues) {
    error = "its JSON holds more than " + str(Limits::kJsonValues) + " values";
    return false;
  }
  scene_files::JsonArena arena;
  std::string why;
  const Json* root = scene_files::parseJson(text, Limits::kJsonDepth, arena, why);
  if (root == nullptr) {
    error = "its JSON: " + why;
    return false;
  }
  std::vector<std::uint64_t> bufferBytes;
  std::vector<bool> bufferKnown;
  if (const Json* buffers = root->find("buffers"); buffers != nullptr && buffers->isArray())
    for (const Json& b : buffers->items()) {
      std::uint64_t n = 0;
      const bool known = b.isObject() && whole(b.find("byteLength"), n);
      bufferBytes.push_back(n);
      bufferKnown.push_back(known);
    }
  std::size_t viewCount = 0;
  if (const Json* views = root->find("bufferViews"); views != nullptr && views->isArray()) {
    viewCount = views->size();
    for (std::size_t i = 0; i < views->size(); ++i) {
      const Json& v = (*views)[i];
      if (!v.isObject()) continue;
      if (!indexFits(v, "buffer", bufferBytes.size())) {
        error = "buffer view " + str(i) + " names a buffer that does not exist";
        return false;
      }
      const Json* b = v.find("buffer");
      std::uint64_t buffer = 0, offset = 0, length = 0;
      if (!whole(b, buffer) || !whole(v.find("byteLength"), length) || !bufferKnown[buffer])
        continue;  // the reader refuses a view or buffer without these
      whole(v.find("byteOffset"), offset);
      const std::uint64_t size = bufferBytes[buffer];
      if (length > size || offset > size - length) {
        error = "buffer view " + str(i) + " runs past the end of buffer " + str(buffer) + " (" +
                str(size) + " bytes)";
        return false;
      }
    }
  }
  if (const Json* images = root->find("images"); images != nullptr && images->isArray())
    for (std::size_t i = 0; i < images->size(); ++i)
      if ((*images)[i].isObject() && !indexFits((*images)[i], "bufferView", viewCount)) {
        error = "image " + str(i) + " names a buffer view that does not exist";
        return false;
      }
  return true;
}

// The JSON chunk of a binary glTF file.
bool glbJson(std::span<const std::uint8_t> bytes, std::string_view& json, std::string& error) {
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                      (static_cast<std::uint32_t>(bytes[at + 3]) << 24));
  };
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
    error = "not a binary glTF file";
    return false;
  }
  const std::uint32_t length = u32(12);
  if (length > bytes.size() - 20 || u32(16) != 0x4E4F534Au) {
    error = "its JSON chunk runs past the end of the file";
    return false;
  }
  json = {reinterpret_cast<const char*>(bytes.data() + 20), length};
  return true;
}

}  // namespace vel::render::model_layout

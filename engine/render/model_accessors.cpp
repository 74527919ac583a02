#include "engine/render/model_accessors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/model.h"
#include "platform/numeric.h"

namespace vel::render::model_accessors {

namespace {

using Limits = ModelLimits;

std::string str(std::size_t n) {
  return std::to_string(n);
}

}  // namespace

// Checks accessor `index` against its buffer view and buffer (overflow-safe: every offset and
// length may be near 2^64). `what` names its use in the message.
bool elementsOf(const tinygltf::Model& g, int index, std::string_view what, Elements& out,
                std::string& error) {
  const std::string name = "accessor " + std::to_string(index) + " (" + std::string(what) + ")";
  if (index < 0 || static_cast<std::size_t>(index) >= g.accessors.size()) {
    error = name + " does not exist";
    return false;
  }
  const auto& a = g.accessors[static_cast<std::size_t>(index)];
  if (a.sparse.isSparse || a.bufferView < 0 ||
      static_cast<std::size_t>(a.bufferView) >= g.bufferViews.size()) {
    error = name + " is sparse or has no buffer view";
    return false;
  }
  const auto& view = g.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= g.buffers.size()) {
    error = name + ": its buffer view names no buffer";
    return false;
  }
  const auto& buf = g.buffers[static_cast<std::size_t>(view.buffer)].data;
  if (view.byteLength > buf.size() || view.byteOffset > buf.size() - view.byteLength) {
    error = "buffer view " + std::to_string(a.bufferView) + " runs past the end of its buffer";
    return false;
  }
  out.componentType = a.componentType;
  switch (a.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      out.componentSize = 1;
      break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      out.componentSize = 2;
      break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      out.componentSize = 4;
      break;
    default:
      error = name + " has a component type this game does not read";
      return false;
  }
  out.components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
  if (out.components <= 0) {
    error = name + " has an unknown type";
    return false;
  }
  const auto element = static_cast<std::size_t>(out.componentSize * out.components);
  out.stride = view.byteStride != 0 ? view.byteStride : element;
  if (out.stride < element) {
    error = name + ": its stride is shorter than one element";
    return false;
  }
  // The last element must end inside the view: offset + (count - 1) * stride + element.
  const std::size_t room = view.byteLength;
  if (a.count > 0 && (a.byteOffset > room || element > room - a.byteOffset ||
                      (a.count - 1) > (room - a.byteOffset - element) / out.stride)) {
    error = name + " claims " + str(a.count) + " elements, more than its buffer view holds";
    return false;
  }
  out.data = buf.data() + view.byteOffset + (a.count > 0 ? a.byteOffset : 0);
  out.count = a.count;
  out.normalized = a.normalized;
  return true;
}

// Reads `n` values of element `i` (i < e.count, n <= e.components) as floats: normalised
// integers become 0..1. False when a value is not a finite number.
bool readFloats(const Elements& e, std::size_t i, float* out, int n) {
  const unsigned char* p = e.data + i * e.stride;
  for (int c = 0; c < n; ++c) {
    const unsigned char* q = p + c * e.componentSize;
    switch (e.componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, q, 4);
        if (!std::isfinite(f)) return false;
        out[c] = f;
        break;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        out[c] = e.normalized ? *q / 255.0f : *q;
        break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t s;
        std::memcpy(&s, q, 2);
        out[c] = e.normalized ? s / 65535.0f : s;
        break;
      }
      default: {
        std::uint32_t s;
        std::memcpy(&s, q, 4);
        out[c] = static_cast<float>(s);
        break;
      }
    }
  }
  return true;
}

// Element `i` of an index accessor, read as the integer it is stored as.
std::uint32_t readIndex(const Elements& e, std::size_t i) {
  const unsigned char* q = e.data + i * e.stride;
  if (e.componentSize == 1) return *q;
  if (e.componentSize == 2) {
    std::uint16_t s;
    std::memcpy(&s, q, 2);
    return s;
  }
  std::uint32_t s;
  std::memcpy(&s, q, 4);
  return s;
}

// Checks an accessor and that it holds what its use needs: at least `width` values of one of
// the component types listed (none listed: any the game reads).
bool attribute(const tinygltf::Model& g, int index, std::string_view what, int width,
               std::initializer_list<int> types, Elements& out, std::string& error) {
  if (!elementsOf(g, index, what, out, error)) return false;
  if (out.components < width || (types.size() > 0 && std::find(types.begin(), types.end(),
                                                               out.componentType) == types.end())) {
    error = "accessor " + std::to_string(index) + " (" + std::string(what) +
            ") does not hold the values it must";
    return false;
  }
  return true;
}

std::string notFinite(std::string_view what) {
  return "the " + std::string(what) + " holds a value that is not a finite number";
}

}  // namespace vel::render::model_accessors

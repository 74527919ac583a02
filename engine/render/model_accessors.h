// A model's accessors read only where their bytes lie: every offset, stride and count checked
// against the buffer they read, with overflow-safe arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/render/tinygltf_include.h"

namespace vel::render::model_accessors {

// An accessor checked against the bytes it reads: element i starts at data + i * stride and
// its `components` values of `componentSize` bytes lie inside the buffer.
struct Elements {
  const unsigned char* data = nullptr;
  std::size_t count = 0;
  std::size_t stride = 0;
  int componentType = 0;
  int componentSize = 0;
  int components = 0;
  bool normalized = false;
};

// Checks accessor `index` against its buffer view and buffer (overflow-safe: every offset and
// length may be near 2^64). `what` names its use in the message.
bool elementsOf(const tinygltf::Model& g, int index, std::string_view what, Elements& out,
                std::string& error);

// Reads `n` values of element `i` (i < e.count, n <= e.components) as floats: normalised
// integers become 0..1. False when a value is not a finite number.
bool readFloats(const Elements& e, std::size_t i, float* out, int n);

// Element `i` of an index accessor, read as the integer it is stored as.
std::uint32_t readIndex(const Elements& e, std::size_t i);

// Checks an accessor and that it holds what its use needs: at least `width` values of one of
// the component types listed (none listed: any the game reads).
bool attribute(const tinygltf::Model& g, int index, std::string_view what, int width,
               std::initializer_list<int> types, Elements& out, std::string& error);

// The message for a value of `what` that is not a finite number.
std::string notFinite(std::string_view what);

}  // namespace vel::render::model_accessors

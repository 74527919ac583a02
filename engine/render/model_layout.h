// The checks a model file passes before the glTF reader sees it. The reader trusts an image's
// buffer view and turns nested values into its own recursively, so the text is checked first:
// nesting kept shallow, values few, every buffer view inside the buffer it names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vel::render::model_layout {

// Whether the JSON text of a model keeps within the limits and its buffer views and images
// within their buffers; false with `error` saying what does not.
bool checkLayout(std::string_view text, std::string& error);

// The JSON chunk of a binary glTF file; false with `error` when the file is not one.
bool glbJson(std::span<const std::uint8_t> bytes, std::string_view& json, std::string& error);

}  // namespace vel::render::model_layout

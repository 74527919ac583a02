#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vel::app {

// Writes RGB rows (top row first) as a PNG file; false when the file cannot be written.
bool writePng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace vel::app

/*
 * Holds the stb_image_write implementation and wraps it in one call that checks the buffer before
 * writing.
 */
#include "app/window/screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vel::app {

bool writePng(const std::string& file, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
  // A buffer shorter than three bytes per pixel is refused, because stb would read past its end;
  // 4x2 needs 24 bytes.
  if (rgb.size() < static_cast<std::size_t>(width * height * 3)) return false;
  return stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace vel::app

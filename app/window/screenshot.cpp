/*
 * Encodes an RGB image as a PNG in memory and hands the finished bytes to files::replaceFile(), so
 * a failed encoding never reaches the target file.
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

#include "engine/files/data_files.h"

namespace vel::app {

// Expects three bytes per pixel, rows packed without padding: a 2 by 2 image needs at least 12
// bytes, and extra ones are ignored.
bool writePng(const std::string& file, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
  if (width <= 0 || height <= 0 ||
      rgb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
    return false;
  // Encoded in memory, then written as every file is (never through a link).
  std::string png;
  // stb passes back the pointer given with the callback, here &png, and each call appends its
  // piece to that string.
  const auto append = [](void* to, void* data, int size) {
    static_cast<std::string*>(to)->append(static_cast<const char*>(data),
                                          static_cast<std::size_t>(size));
  };
  if (stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3) == 0)
    return false;
  std::string why;
  return files::replaceFile(file, png, why);
}

}  // namespace vel::app

// The renderer's text overlay (renderer.h): lines of text on dark bands at the top left, in one
// blended draw.
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/renderer_gl.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#endif
#include <stb/stb_easy_font.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vel::render {

// Turns every line into triangles in overlayVertices_, six floats a vertex (position and colour),
// then draws them all at once. The static buffer is reused per line and holds 60000 / 64 = 937
// quads.
void Renderer::drawText(const std::vector<std::string>& lines, int width, int height) {
  static char buffer[60000];
  overlayVertices_.clear();
  const float scale = 2.0f;
  float y = 8;
  auto quadToTris = [&](const float* q, int quads, float r, float g, float b, float a) {
    // stb_easy_font writes 4 vertices of 16 bytes (x, y, z, colour) per quad.
    for (int k = 0; k < quads; ++k) {
      // 16 floats make a quad of four vertices. Only x and y are read; the font's colour bytes are
      // passed over for the colour given.
      const float* v = q + k * 16;
      const int order[6] = {0, 1, 2, 0, 2, 3};
      for (int o : order) {
        overlayVertices_.insert(overlayVertices_.end(),
                                {8 + v[o * 4] * scale, y + v[o * 4 + 1] * scale, r, g, b, a});
      }
    }
  };
  for (const std::string& line : lines) {
    // A dark band behind the text keeps it readable on any background.
    const float w =
        static_cast<float>(stb_easy_font_width(const_cast<char*>(line.c_str()))) * scale;
    // In font units, before scaling: from -2 to 9 is 11 units, or 22 pixels at scale 2. Lines are
    // 24 pixels apart, which leaves a gap of 2 between bands.
    const float band[16] = {-2, -2, 0, 0, w / scale + 2, -2, 0, 0, w / scale + 2, 9, 0, 0,
                            -2, 9,  0, 0};
    // The band goes in before its text, as later triangles blend over earlier ones.
    quadToTris(band, 1, 0, 0, 0, 0.55f);
    const int quads =
        stb_easy_font_print(0, 0, const_cast<char*>(line.c_str()), nullptr, buffer, sizeof(buffer));
    quadToTris(reinterpret_cast<const float*>(buffer), quads, 1, 1, 0.85f, 1);
    y += 12 * scale;
  }
  if (overlayVertices_.empty()) return;
  // The depth test stays off afterwards; the shadow and world passes turn it on for themselves.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(overlay_);
  glUniform2f(loc(overlay_, "uScreen"), static_cast<float>(width), static_cast<float>(height));
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayVertices_.size() * sizeof(float)),
               overlayVertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(overlayVertices_.size() / 6));
  glDisable(GL_BLEND);
}

}  // namespace vel::render

// Glyphs of one TrueType font (DejaVu Sans) rasterised with FreeType on demand into one
// single-channel atlas texture, per pixel size (sizes are rounded to whole pixels). A 2 x 2
// white block at the atlas's corner serves flat shapes, so text and shapes share one texture
// and one draw call. When the atlas fills up it starts over at the next frame.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/ui_draw_list.h"

namespace vel::render {

using Glyph = UiGlyph;  // the draw list's glyph (engine/ui/ui_draw_list.h)

class UiFont {
 public:
  UiFont() = default;
  ~UiFont();
  UiFont(const UiFont&) = delete;
  UiFont& operator=(const UiFont&) = delete;

  // Opens the font file and makes the atlas; needs a current GL context.
  bool init(const std::string& fontFile, std::string& error);
  // Starts a frame: an atlas that filled up last frame is cleared.
  void beginFrame();
  // The glyph of code point `c` at `pixels` size (rasterised now when new).
  const Glyph& glyph(char32_t c, int pixels);
  // Line metrics at `pixels` size.
  float ascent(int pixels);
  float lineHeight(int pixels);
  GLuint texture() const { return texture_; }
  // Atlas coordinates of a white texel, for flat shapes.
  float whiteU() const { return 1.0f / kAtlas; }
  float whiteV() const { return 1.0f / kAtlas; }

 private:
  static constexpr int kAtlas = 1024;
  void clear();
  void* library_ = nullptr;               // FT_Library
  void* face_ = nullptr;                  // FT_Face
  std::vector<unsigned char> fontBytes_;  // the font file, read whole: the face reads from it
  GLuint texture_ = 0;
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;
  bool full_ = false;
  int facePixels_ = 0;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::vector<std::uint8_t> upload_;
};

// Decodes the next code point of UTF-8 text at `i` (advancing it); a broken sequence gives
// one U+FFFD and moves past its longest valid beginning.
char32_t nextCodepoint(std::string_view s, std::size_t& i);

}  // namespace vel::render

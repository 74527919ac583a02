/*
 * Rasterises glyphs the first time a size and code point are asked for, packs them in rows into
 * one texture, and answers later requests from a map of metrics and texture coordinates. init()
 * must succeed before a glyph or metric call, since those use the face it opens. The metric calls
 * go through glyph() because it is what sets the face's size. clear() empties the map and the
 * texture together, and beginFrame() holds it back until a frame starts.
 */
#include "engine/render/ui_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "engine/files/data_files.h"
#include "platform/utf8.h"

namespace vel::render {

namespace {

FT_Face faceOf(void* f) {
  return static_cast<FT_Face>(f);
}

}  // namespace

char32_t nextCodepoint(std::string_view s, std::size_t& i) {
  const utf8::Decoded d = utf8::decode(s, i);
  i += d.length;
  return d.codepoint;
}

// The face goes before its library, because FT_Done_FreeType also destroys the faces still open in
// it. fontBytes_ is destroyed after this body, so it outlives the face reading from it.
UiFont::~UiFont() {
  if (texture_ != 0) glDeleteTextures(1, &texture_);
  if (face_ != nullptr) FT_Done_Face(faceOf(face_));
  if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool UiFont::init(const std::string& fontFile, std::string& error) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    error = "cannot start FreeType";
    return false;
  }
  // Stored at once so that the destructor releases it when a later step fails.
  library_ = lib;
  std::string why;
  if (files::readFile(fontFile, files::FileKind::font, fontBytes_, why) != files::Read::ok) {
    error = "cannot read the font " + fontFile + ": " + why;
    return false;
  }
  FT_Face face = nullptr;
  // FreeType keeps a pointer to these bytes and makes no copy, so fontBytes_ must not change while
  // the face is open.
  if (FT_New_Memory_Face(lib, fontBytes_.data(), static_cast<FT_Long>(fontBytes_.size()), 0,
                         &face) != 0) {
    error = "cannot open the font " + fontFile + ": not a font FreeType reads";
    return false;
  }
  face_ = face;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> zero(static_cast<std::size_t>(kAtlas * kAtlas), 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlas, kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  clear();
  return true;
}

// Forgets every glyph, so references and coordinates handed out earlier are no longer valid.
void UiFont::clear() {
  glyphs_.clear();
  full_ = false;
  std::vector<std::uint8_t> zero(static_cast<std::size_t>(kAtlas * kAtlas), 0);
  // whiteU() and whiteV() point at the border between texels 0 and 1, where linear filtering mixes
  // four texels. All four are white here.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) zero[static_cast<std::size_t>(y * kAtlas + x)] = 255;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlas, kAtlas, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  // The first row starts right of the white block, and its height of 6 puts the next row at y = 7
  // or lower, clear of the block.
  penX_ = 6;
  penY_ = 0;
  rowHeight_ = 6;
}

// Waiting for the frame's start keeps the coordinates already handed out in the full frame
// correct.
void UiFont::beginFrame() {
  if (full_) clear();
}

float UiFont::ascent(int pixels) {
  glyph(U'A', pixels);  // sets the face's size
  // FreeType gives metrics in 1/64 pixel: 1216 means 19 pixels.
  return static_cast<float>(faceOf(face_)->size->metrics.ascender) / 64.0f;
}

float UiFont::lineHeight(int pixels) {
  glyph(U'A', pixels);
  return static_cast<float>(faceOf(face_)->size->metrics.height) / 64.0f;
}

const Glyph& UiFont::glyph(char32_t c, int pixels) {
  pixels = std::clamp(pixels, 4, 200);
  // Size in the high half, code point in the low: 'A' at 16 pixels is 0x1000000041.
  const std::uint64_t key = (static_cast<std::uint64_t>(pixels) << 32) | c;
  FT_Face face = faceOf(face_);
  // Comes before the lookup, as ascent() and lineHeight() need the size set even when the glyph is
  // cached.
  if (facePixels_ != pixels) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    facePixels_ = pixels;
  }
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph g;
  FT_UInt index = FT_Get_Char_Index(face, c);
  if (index == 0) index = FT_Get_Char_Index(face, 0xFFFD);
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0) {
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    g.left = static_cast<float>(face->glyph->bitmap_left);
    g.top = static_cast<float>(face->glyph->bitmap_top);
    // A space has an advance but no bitmap, and takes no atlas room.
    if (w > 0 && h > 0) {
      // The spare texel between glyphs keeps linear filtering from picking up a neighbour.
      if (penX_ + w + 1 > kAtlas) {
        penX_ = 0;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
      }
      if (penY_ + h + 1 > kAtlas) {
        full_ = true;  // drawn blank this frame; the atlas starts over next frame
        // Cached with its advance, so text keeps its spacing, but it stays blank until clear().
        return glyphs_[key] = g;
      }
      upload_.resize(static_cast<std::size_t>(w * h));
      // Bitmap rows lie `pitch` bytes apart, which can exceed the width; the upload needs them
      // packed.
      for (int y = 0; y < h; ++y)
        std::memcpy(&upload_[static_cast<std::size_t>(y * w)], bm.buffer + y * bm.pitch,
                    static_cast<std::size_t>(w));
      glBindTexture(GL_TEXTURE_2D, texture_);
      // With GL's default alignment of 4, a row 5 texels wide would be read as 8 bytes.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, w, h, GL_RED, GL_UNSIGNED_BYTE,
                      upload_.data());
      g.width = static_cast<float>(w);
      g.height = static_cast<float>(h);
      g.u0 = static_cast<float>(penX_) / kAtlas;
      g.v0 = static_cast<float>(penY_) / kAtlas;
      g.u1 = static_cast<float>(penX_ + w) / kAtlas;
      g.v1 = static_cast<float>(penY_ + h) / kAtlas;
      penX_ += w + 1;
      rowHeight_ = std::max(rowHeight_, h);
    }
  }
  // References into an unordered_map survive later insertions, so this one holds until clear().
  return glyphs_[key] = g;
}

}  // namespace vel::render

// Draws the scene's UI over the 3D view: the painters (engine/ui/ui_painters.h) fill a UI
// draw list (engine/ui/ui_draw_list.h) from every shown widget in layout order, and this small
// GL backend draws the list in one call, textured from the glyph atlas
// (engine/render/ui_font.h) and the sprite atlas (engine/render/ui_sprites.h).
#pragma once

#include <epoxy/gl.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/ui_font.h"
#include "engine/render/ui_sprites.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_painters.h"

namespace vel {
class Engine;
class UiInteraction;
}  // namespace vel

namespace vel::render {

using vel::kEdgeArrowInset;
using vel::kEdgeArrowSize;
using vel::UiLook;

class UiPass {
 public:
  UiPass() = default;
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  bool init(const std::string& fontFile, std::string& error);
  // The sprite atlas in `dir`; without it images draw plain (a message says why).
  void loadSprites(const std::filesystem::path& dir, std::vector<std::string>& messages);
  void draw(Engine& engine, const UiLayout& layout, const UiInteraction* interaction, int width,
            int height, const UiLook& look);
  int drawCalls() const { return drawCalls_; }

 private:
  // The font as the draw list asks for it.
  struct Glyphs final : UiGlyphs {
    UiFont* font = nullptr;
    const UiGlyph& glyph(char32_t c, int pixels) override { return font->glyph(c, pixels); }
    float ascent(int pixels) override { return font->ascent(pixels); }
    float lineHeight(int pixels) override { return font->lineHeight(pixels); }
    float whiteU() const override { return font->whiteU(); }
    float whiteV() const override { return font->whiteV(); }
    char32_t next(std::string_view s, std::size_t& i) const override { return nextCodepoint(s, i); }
  };
  // The sprite atlas; without one every image draws plain.
  struct Sprites final : UiSpriteSource {
    UiSprites atlas;
    bool loaded = false;
    const UiSpriteRect* sprite(const std::string& name) override {
      return loaded ? atlas.use(name) : nullptr;
    }
  };
  // Draws the list in one call.
  void submit(int width, int height);

  UiFont font_;
  Glyphs glyphs_;
  Sprites sprites_;
  UiPainter painter_;
  UiDrawList list_;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLint screenAt_ = -1, atlasAt_ = -1, spritesAt_ = -1;  // uniform locations
  int drawCalls_ = 0;
};

}  // namespace vel::render

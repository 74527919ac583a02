// What the UI looks like in one frame, without GL: vertices, indices and commands, in draw
// order. The painters (engine/ui/ui_painters.h) fill it; the window's GL backend
// (engine/render/ui_pass.h) draws it in one call. Every vertex carries atlas coordinates:
// below 2 the glyph atlas (whose white block serves flat shapes), from 2 the sprite atlas
// (u - 2).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui_layout.h"

namespace vel {

class GameObject;

struct UiColour {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const UiColour&) const = default;
};

struct UiVertex {
  float x = 0, y = 0, u = 0, v = 0;
  UiColour colour;
};

// A glyph of the font at one pixel size.
struct UiGlyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates
  float left = 0, top = 0;               // bitmap offset from the pen, pixels (top: up)
  float width = 0, height = 0;           // bitmap size, pixels
  float advance = 0;                     // pen advance, pixels
};

// A sprite's place in the sprite atlas.
struct UiSpriteRect {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// What drawing asks of the font (the window's: FreeType glyphs in a GL texture).
class UiGlyphs {
 public:
  virtual ~UiGlyphs() = default;
  virtual const UiGlyph& glyph(char32_t c, int pixels) = 0;
  virtual float ascent(int pixels) = 0;
  virtual float lineHeight(int pixels) = 0;
  // Atlas coordinates of a white texel, for flat shapes.
  virtual float whiteU() const = 0;
  virtual float whiteV() const = 0;
  // The next code point of UTF-8 text at `i` (advancing it), as the font reads it.
  virtual char32_t next(std::string_view s, std::size_t& i) const = 0;
};

// The sprites by name, or nullptr for a name the atlas lacks (or without an atlas).
class UiSpriteSource {
 public:
  virtual ~UiSpriteSource() = default;
  virtual const UiSpriteRect* sprite(const std::string& name) = 0;
};

enum class UiAlign { Left, Centre, Right };

// One thing drawn: a flat panel, a frame, a sprite, a shape (disc, triangle, arrow) or a text,
// with the object that painted it, its box and its colour, and its indices.
enum class UiDrawKind { Panel, Frame, Sprite, Shape, Text };
struct UiDrawCommand {
  UiDrawKind kind = UiDrawKind::Panel;
  const GameObject* object = nullptr;
  UiRect rect;
  UiColour colour;
  std::uint32_t firstIndex = 0, indexCount = 0;
};

class UiDrawList {
 public:
  // Starts a frame with `glyphs` (kept until the next begin); storage is kept.
  void begin(UiGlyphs& glyphs);
  // The object that paints next (stamped on the commands).
  void setObject(const GameObject* o) { object_ = o; }

  void rect(const UiRect& r, UiColour c);
  void frame(const UiRect& r, float thickness, UiColour c);
  // A pie from `from` (turns clockwise from 12 o'clock) over `sweep` turns.
  void disc(float cx, float cy, float radius, UiColour c, float from = 0, float sweep = 1);
  void triangle(float x0, float y0, float x1, float y1, float x2, float y2, UiColour c);
  // An arrowhead of `size` pixels centred at (x, y), pointing `angle` radians from +x (y down).
  void arrow(float x, float y, float angle, float size, UiColour c);
  // The part of a sprite from `from` to `to` (0..1 across) in the same part of `r`.
  void sprite(const UiRect& r, const UiSpriteRect& sp, UiColour c, float from = 0, float to = 1);
  // A clockwise sweep of `sweep` turns from 12 o'clock over the whole sprite.
  void spriteSweep(const UiRect& r, const UiSpriteRect& sp, UiColour c, float sweep);
  // Text at `pixels` size wrapped to `box`, shrunk until it fits, centred vertically; with
  // `contrast` a dark band behind each line.
  void text(std::string_view s, const UiRect& box, float pixels, UiColour c, UiAlign align,
            bool contrast);
  float lineWidth(std::string_view s, int pixels);
  // The letters (code points) of UTF-8 text.
  std::size_t letters(std::string_view s) const;

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  const std::vector<UiDrawCommand>& commands() const { return commands_; }

 private:
  void open(UiDrawKind kind, const UiRect& r, UiColour c);
  void close();
  void vertex(float x, float y, float u, float v, UiColour c);
  // Two triangles a b c and a c d of the last four vertices.
  void quad();
  void flat(float x0, float y0, float x1, float y1, float x2, float y2, UiColour c);
  void flatRect(const UiRect& r, UiColour c);
  void wrap(std::string_view s, float width, int pixels);

  UiGlyphs* glyphs_ = nullptr;
  const GameObject* object_ = nullptr;
  std::vector<UiVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<UiDrawCommand> commands_;
  std::vector<std::string_view> lines_;
  int depth_ = 0;  // nested drawing (a frame's sides) makes one command
};

}  // namespace vel

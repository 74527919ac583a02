// Draws the scene's UI over the 3D view in one batch: every shown widget in layout order
// (engine/ui/ui_layout.h) as textured triangles from one atlas (engine/render/ui_font.h).
//
// - Image: its sprite from the UI's atlas (engine/render/ui_sprites.h), tinted by its colour and
//   opacity, or a plain tinted panel without a sprite (a sprite name the atlas lacks is warned
//   about once); "horizontal" fill shows the left part, "radial" a clockwise sweep from 12
//   o'clock over a dimmed whole. On a labelled button the sprite sits above the label. An
//   object named "Minimap" also shows every shown MinimapMarker around the animal the
//   Joystick steers (north up, kMinimapRange metres to the edge).
// - Edge arrows: while a Joystick is shown (a level is played), an arrow at the window's edge
//   for every target out of view (engine/ui/edge_arrows.h), drawn over the joystick's screen
//   (the play controls) and under the screens after it (dialogs, covers).
// - Text: DejaVu Sans at fontSize reference pixels, wrapped to its box, shrunk until it fits,
//   aligned as asked and centred vertically; high contrast puts a dark band behind it.
// - Button: a panel in the normal, hover, pressed or disabled look, its label, and a frame
//   around the keyboard focus.
// - InputField: its text or placeholder, a blinking caret, the selection, the letter count
//   against its limit.
// - Joystick: its ring, with the knob where a drag holds it (UiInteraction::stick).
#pragma once

#include <epoxy/gl.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/ui_font.h"
#include "engine/render/ui_sprites.h"
#include "engine/ui/edge_arrows.h"
#include "engine/ui/ui_layout.h"

namespace vel {
class Engine;
class UiInteraction;
class Text;
}  // namespace vel

namespace vel::render {

inline constexpr float kMinimapRange = 60;  // metres from the animal to the map's edge
// An edge arrow's size and how far its centre sits inside the window's edge, in reference
// pixels.
inline constexpr float kEdgeArrowSize = 46;
inline constexpr float kEdgeArrowInset = 60;

struct UiLook {
  bool highContrast = false;
  float time = 0;  // seconds, for the caret's blink
};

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
  struct Colour {
    float r, g, b, a;
  };
  void rect(const UiRect& r, Colour c);
  void frame(const UiRect& r, float t, Colour c);
  void disc(float cx, float cy, float radius, Colour c, float from = 0, float sweep = 1);
  void tri(float x0, float y0, float x1, float y1, float x2, float y2, Colour c);
  void text(std::string_view s, const UiRect& box, float pixels, Colour c, int align,
            bool contrast);
  float lineWidth(std::string_view s, int px);
  void wrap(std::string_view s, float width, int px);
  void vertex(float x, float y, float u, float v, Colour c);
  const SpriteRect* sprite(const std::string& name);
  void spriteQuad(const UiRect& r, const SpriteRect& sp, Colour c, float from = 0, float to = 1);
  void spriteSweep(const UiRect& r, const SpriteRect& sp, Colour c, float sweep);
  // An arrowhead of `size` pixels centred at (x, y), pointing `angle` radians from +x (y down).
  void arrow(float x, float y, float angle, float size, Colour c);

  UiFont font_;
  UiSprites sprites_;
  bool haveSprites_ = false;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  std::vector<float> vertices_;
  std::vector<std::string_view> lines_;
  std::vector<EdgeArrow> arrows_;
  int drawCalls_ = 0;
};

}  // namespace vel::render

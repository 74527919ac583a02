// Draws the scene's UI over the 3D view: the painters (engine/ui/ui_painters.h) fill a UI
// draw list (engine/ui/ui_draw_list.h) from every shown widget in layout order, and this small
// GL backend draws the list in one call, textured from the glyph atlas
// (engine/render/ui_font.h) and the sprite atlas (engine/render/ui_sprites.h).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
  UiPass();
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
  // The font, the sprite atlas and the GL objects, in ui_pass.cpp (GL stays out of headers).
  struct Gl;
  // Draws the list in one call.
  void submit(int width, int height);

  std::unique_ptr<Gl> gl_;
  UiPainter painter_;
  UiDrawList list_;
  int drawCalls_ = 0;
};

}  // namespace vel::render

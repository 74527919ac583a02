// The UI's sprites: one RGBA atlas (assets/ui/sprites.png) and its index (sprites.txt, one
// "name x y width height" line per sprite, in pixels), both written by scripts/gen_sprites.py.
#pragma once

#include <epoxy/gl.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/ui/ui_draw_list.h"

namespace vel::render {

using SpriteRect = UiSpriteRect;  // the draw list's (engine/ui/ui_draw_list.h)

// Reads the index's text for an atlas of `width` x `height` pixels. Blank lines and lines
// starting with '#' are skipped; a line that is not "name x y w h" with the rectangle inside
// the atlas is left out with a message naming its line.
std::unordered_map<std::string, SpriteRect> parseSpriteIndex(std::string_view text, int width,
                                                             int height,
                                                             std::vector<std::string>& problems);

class UiSprites {
 public:
  UiSprites() = default;
  ~UiSprites();
  UiSprites(const UiSprites&) = delete;
  UiSprites& operator=(const UiSprites&) = delete;

  // Loads sprites.png and sprites.txt from `dir`; needs a current GL context. Without them
  // there are no sprites (the error says why); problems in the index go to `problems`.
  bool load(const std::filesystem::path& dir, std::string& error,
            std::vector<std::string>& problems);
  // The sprites without an atlas texture (what load() reads from the index).
  void setIndex(std::unordered_map<std::string, SpriteRect> sprites) {
    sprites_ = std::move(sprites);
  }
  // The sprite to draw for an image's sprite name, or nullptr for a plain rectangle: for no
  // name, and for a name the atlas lacks, which is logged once as a warning.
  const SpriteRect* use(const std::string& name);
  bool loaded() const { return texture_ != 0; }
  GLuint texture() const { return texture_; }

 private:
  GLuint texture_ = 0;
  std::unordered_map<std::string, SpriteRect> sprites_;
  std::unordered_set<std::string> warned_;  // names already reported missing
};

}  // namespace vel::render

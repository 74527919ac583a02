// The UI's sprites: one RGBA atlas (assets/ui/sprites.png) and its index (sprites.txt, one
// "name x y width height" line per sprite, in pixels), both written by scripts/gen_sprites.py.
#pragma once

#include <epoxy/gl.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel::render {

struct SpriteRect {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates
};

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
  const SpriteRect* find(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
  }
  GLuint texture() const { return texture_; }

 private:
  GLuint texture_ = 0;
  std::unordered_map<std::string, SpriteRect> sprites_;
};

}  // namespace vel::render

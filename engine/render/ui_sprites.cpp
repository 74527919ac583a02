/*
 * Loads a sprite sheet into a texture and its text index into a map from name to texture
 * rectangle. load() reads both files, checks the picture's size, decodes it, and only then parses
 * the index, since the rectangles are checked against and divided by the real size. Each failure
 * returns before the index or texture is touched. use() then answers lookups from the map.
 */
#include "engine/render/ui_sprites.h"

#include <stb/stb_image.h>

#include <sstream>

#include "engine/files/data_files.h"
#include "platform/log.h"

namespace vel::render {

namespace {

// At 4 bytes a pixel the largest sheet decodes to 256 MiB.
constexpr int kMaxSide = 8192;  // pixels of the sprite sheet's width and height

}  // namespace

// Rectangles come out as left, top, right and bottom shares of the sheet: in a 256 x 128 sheet
// "icon 64 32 64 32" gives 0.25, 0.25, 0.5, 0.5.
std::unordered_map<std::string, SpriteRect> parseSpriteIndex(std::string_view text, int width,
                                                             int height,
                                                             std::vector<std::string>& problems) {
  std::unordered_map<std::string, SpriteRect> out;
  std::istringstream lines{std::string(text)};
  std::string line;
  // Skipped lines are counted too, so the number in a message matches the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, rest;
    long x = -1, y = -1, w = 0, h = 0;
    words >> name >> x >> y >> w >> h;
    // A sixth word makes the line invalid. Names cannot hold spaces: in "big icon 0 0 8 8" the
    // word "icon" fails to read as x.
    const bool parsed = !words.fail() && !(words >> rest);
    // Compared as differences: x + w can overflow for numbers near the largest long.
    if (!parsed || x < 0 || y < 0 || w <= 0 || h <= 0 || x > width || y > height || w > width - x ||
        h > height - y) {
      problems.push_back("sprites.txt line " + std::to_string(number) +
                         ": expected \"name x y width height\" inside the " +
                         std::to_string(width) + " x " + std::to_string(height) +
                         " atlas, found \"" + line + "\"");
      continue;
    }
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    // When a name occurs twice, the later line wins.
    out[name] = {static_cast<float>(x) / fw, static_cast<float>(y) / fh,
                 static_cast<float>(x + w) / fw, static_cast<float>(y + h) / fh};
  }
  return out;
}

// The pointer leads into the map, so it must not be kept across setIndex() or load().
const SpriteRect* UiSprites::use(const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
  // Without this set, a missing name would be logged again at each lookup.
  if (warned_.count(name) == 0) {
    warned_.insert(name);
    logWarning("UI: no sprite \"" + name + "\" in the atlas; drawn as a plain rectangle");
  }
  return nullptr;
}

UiSprites::~UiSprites() {
  if (texture_ != 0) glDeleteTextures(1, &texture_);
}

bool UiSprites::load(const std::filesystem::path& dir, std::string& error,
                     std::vector<std::string>& problems) {
  const std::filesystem::path png = dir / "sprites.png", txt = dir / "sprites.txt";
  std::vector<unsigned char> encoded;
  std::string text, why;
  const bool pngRead =
      files::readFile(png, files::FileKind::image, encoded, why) == files::Read::ok;
  // The index is read only when the picture was, so `why` belongs to the file the message names.
  if (!pngRead || files::readFile(txt, files::FileKind::text, text, why) != files::Read::ok) {
    error = "cannot read " + (pngRead ? txt : png).string() + ": " + why;
    return false;
  }
  // The size is checked before decoding: a small file can claim a huge picture.
  int w = 0, h = 0, channels = 0;
  const int size = static_cast<int>(encoded.size());
  if (stbi_info_from_memory(encoded.data(), size, &w, &h, &channels) == 0 || w > kMaxSide ||
      h > kMaxSide) {
    error = "cannot read " + png.string() + ": " +
            (w > kMaxSide || h > kMaxSide
                 ? "a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels, over the limit of " + std::to_string(kMaxSide)
                 : std::string("not an image"));
    return false;
  }
  // The 4 asks for RGBA whatever the file holds; `channels` still reports the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(encoded.data(), size, &w, &h, &channels, 4);
  if (pixels == nullptr) {
    error = "cannot read " + png.string() + ": " + stbi_failure_reason();
    return false;
  }
  setIndex(parseSpriteIndex(text, w, h, problems));
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // The font code sets this GL-wide value to 1; RGBA rows are multiples of 4 bytes and fit either.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Set before the mipmaps are made, so only the full and the half size exist.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1);  // padding covers one halving
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  // glTexImage2D has copied the pixels by now.
  stbi_image_free(pixels);
  return true;
}

}  // namespace vel::render

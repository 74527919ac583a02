// The sprite atlas's index: its lines become atlas rectangles; a line that is not a rectangle
// inside the atlas is left out with its line number; a name the atlas lacks is warned about
// once.
#include "engine/render/ui_sprites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace vel::render {
namespace {

TEST(UiSprites, IndexLinesBecomeAtlasRectanglesAndBadLinesAreNamed) {
  std::vector<std::string> problems;
  const auto sprites = parseSpriteIndex(
      "# a comment\n"
      "coin 0 0 64 32\n"
      "\n"
      "flag 256 128 256 128\n"  // up to the atlas's far corner
      "short 1 2\n"
      "outside 500 0 64 64\n"
      "negative -1 0 4 4\n"
      "empty 0 0 0 4\n"
      "extra 0 0 4 4 9\n"
      "huge 9223372036854775807 0 9223372036854775807 4\n"  // x + w would overflow
      "tall 0 9223372036854775807 4 9223372036854775807\n",
      512, 256, problems);
  ASSERT_EQ(sprites.size(), 2u);
  const SpriteRect& coin = sprites.at("coin");
  EXPECT_FLOAT_EQ(coin.u1, 0.125f);
  EXPECT_FLOAT_EQ(coin.v1, 0.125f);
  const SpriteRect& flag = sprites.at("flag");
  EXPECT_FLOAT_EQ(flag.u0, 0.5f);
  EXPECT_FLOAT_EQ(flag.v0, 0.5f);
  EXPECT_FLOAT_EQ(flag.u1, 1.0f);
  ASSERT_EQ(problems.size(), 7u);
  EXPECT_NE(problems[0].find("line 5"), std::string::npos) << problems[0];
  EXPECT_NE(problems[4].find("\"extra 0 0 4 4 9\""), std::string::npos) << problems[4];
}

TEST(UiSprites, AMissingNameIsWarnedAboutOnceAndDrawsPlain) {
  Engine engine{EngineConfig{}};  // holds the log
  std::vector<std::string> problems;
  UiSprites sprites;
  sprites.setIndex(parseSpriteIndex("coin 0 0 8 8\n", 16, 16, problems));
  EXPECT_NE(sprites.use("coin"), nullptr);
  EXPECT_EQ(sprites.use(""), nullptr);  // an image without a sprite: plain, nothing to say
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(sprites.use("chest_open"), nullptr);
  const std::string line = "UI: no sprite \"chest_open\" in the atlas; drawn as a plain rectangle";
  EXPECT_EQ(engine.logRecord().count(line), 1u);
  EXPECT_EQ(engine.logRecord().count("UI: no sprite \"\" in the atlas; drawn as a plain rectangle"),
            0u);
}

}  // namespace
}  // namespace vel::render

// The UI's looks without GL: what the painters put into the draw list for a small screen, with
// a font whose every letter is 10 pixels wide and a sprite atlas of two sprites.
#include "engine/ui/ui_draw_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/scene_files/scene_loader.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_painters.h"
#include "platform/components/joystick.h"
#include "platform/components/minimap.h"
#include "platform/object.h"
#include "tests/support/temp_dir.h"

namespace vel {
namespace {

// Every code point one byte, 10 pixels on, an 8 x 12 bitmap; lines 16 high.
struct FixedGlyphs final : UiGlyphs {
  UiGlyph g{0.1f, 0.1f, 0.2f, 0.2f, 1, 12, 8, 12, 10};
  const UiGlyph& glyph(char32_t, int) override { return g; }
  float ascent(int) override { return 12; }
  float lineHeight(int) override { return 16; }
  float whiteU() const override { return 0.001f; }
  float whiteV() const override { return 0.001f; }
  char32_t next(std::string_view s, std::size_t& i) const override {
    return static_cast<unsigned char>(s[i++]);
  }
};

struct TwoSprites final : UiSpriteSource {
  UiSpriteRect coin{0.5f, 0, 0.75f, 0.25f};
  const UiSpriteRect* sprite(const std::string& name) override {
    return name == "coin" ? &coin : nullptr;
  }
};

class UiDrawListTest : public ::testing::Test {
 protected:
  UiDrawListTest() { registerEngineComponents(engine.registry()); }

  // Loads `objects` as a scene, lays it out on a 1920 x 1080 window (1 pixel per reference
  // pixel) and paints it.
  void paint(const std::string& objects) {
    const auto file = folder.path() / "scene.json";
    std::ofstream(file) << R"({"objects": )" << objects << "}";
    std::vector<std::string> errors;
    auto scene = engine.newScene("Test");
    ASSERT_TRUE(loadSceneFile(engine.registry(), *scene, folder.path(), file, errors))
        << errors.front();
    engine.startScene(std::move(scene));
    repaint();
  }
  void repaint() {
    layout.update(*engine.scene(), kReferenceWidth, kReferenceHeight);
    list.begin(glyphs);
    painter.paint(list, *engine.scene(), layout, nullptr, UiLook{}, sprites);
  }
  std::vector<UiDrawCommand> of(const char* path) {
    const GameObject* o = engine.scene()->findPath(path);
    EXPECT_NE(o, nullptr) << path;
    std::vector<UiDrawCommand> out;
    for (const UiDrawCommand& c : list.commands())
      if (c.object == o) out.push_back(c);
    return out;
  }

  Engine engine{EngineConfig{}};
  test::TempDir folder{"vellicor-ui-draw"};
  UiLayout layout;
  UiDrawList list;
  UiPainter painter;
  FixedGlyphs glyphs;
  TwoSprites sprites;
};

// A widget at (x, y) from the top-left, w x h reference pixels.
std::string at(int x, int y, int w, int h) {
  return R"("anchor": [0, 1, 0], "pivot": [0, 1, 0], "offset": [)" + std::to_string(x) + ", " +
         std::to_string(-y) + R"(, 0], "size": [)" + std::to_string(w) + ", " + std::to_string(h) +
         ", 0]";
}

void expectRect(const UiRect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.w, w);
  EXPECT_FLOAT_EQ(r.h, h);
}

TEST_F(UiDrawListTest, AButtonIsItsPanelItsFrameAndItsLabelInItsLook) {
  paint(R"([{"name": "Play", "components": [{"type": "Button", "label": "Go", )" +
        at(100, 100, 200, 80) + R"(}]},
            {"name": "Off", "components": [{"type": "Button", "label": "No", "interactable": false, )" +
        at(400, 100, 200, 80) + "}]}]");
  const auto play = of("/Play");
  ASSERT_EQ(play.size(), 3u);
  EXPECT_EQ(play[0].kind, UiDrawKind::Panel);
  expectRect(play[0].rect, 100, 100, 200, 80);
  EXPECT_EQ(play[0].colour, (UiColour{0.16f, 0.32f, 0.21f, 0.94f}));
  EXPECT_EQ(play[0].indexCount, 6u);
  EXPECT_EQ(play[1].kind, UiDrawKind::Frame);
  expectRect(play[1].rect, 100, 100, 200, 80);
  EXPECT_EQ(play[1].colour, (UiColour{1, 1, 1, 0.35f}));
  EXPECT_EQ(play[1].indexCount, 4 * 6u);  // four sides
  EXPECT_EQ(play[2].kind, UiDrawKind::Text);
  expectRect(play[2].rect, 106, 100, 188, 80);  // inside 6 pixels each side
  EXPECT_EQ(play[2].colour, (UiColour{1, 1, 1, 1}));
  EXPECT_EQ(play[2].indexCount, 2 * 2 * 6u);  // two letters, each over its shadow
  // The label's letters sit centred: 20 pixels wide in a box from 106 to 294, at 34 pixels
  // (0.42 of the height), the first letter's shadow a 24th of that to the right and below.
  const UiVertex& shadow = list.vertices()[list.indices()[play[2].firstIndex]];
  const UiVertex& letter = list.vertices()[list.indices()[play[2].firstIndex + 6]];
  EXPECT_FLOAT_EQ(letter.x, 190 + 1);
  EXPECT_FLOAT_EQ(shadow.x, letter.x + 34.0f / 24);
  EXPECT_FLOAT_EQ(shadow.y, letter.y + 34.0f / 24);
  EXPECT_FLOAT_EQ(shadow.colour.a, 0.55f);

  const auto off = of("/Off");
  ASSERT_EQ(off.size(), 3u);
  EXPECT_EQ(off[0].colour, (UiColour{0.30f, 0.30f, 0.30f, 0.92f}));
  EXPECT_EQ(off[1].colour, (UiColour{1, 1, 1, 0.15f}));
  EXPECT_EQ(off[2].colour, (UiColour{0.75f, 0.75f, 0.75f, 1}));
}

TEST_F(UiDrawListTest, HiddenWidgetsEmitNothingAndTheRestComesInDrawOrder) {
  paint(
      R"([{"name": "Panel", "components": [{"type": "Image", "colour": [0.2, 0.4, 0.6], "alpha": 0.5, )" +
      at(0, 0, 600, 400) + R"(}], "children": [
              {"name": "Title", "components": [{"type": "Text", "text": "Hi", "fontSize": 20,
                 "colour": [1, 0, 0], )" +
      at(10, 10, 300, 40) + R"(}]},
              {"name": "Gone", "active": false, "components": [{"type": "Text", "text": "No", )" +
      at(10, 60, 300, 40) + R"(}]}]},
            {"name": "Coin", "components": [{"type": "Image", "sprite": "coin", "fillMethod": "horizontal",
               "fillAmount": 0.5, )" +
      at(700, 0, 100, 100) + R"(}]},
            {"name": "Odd", "components": [{"type": "Image", "sprite": "missing", )" +
      at(900, 0, 100, 100) + "}]}]");
  EXPECT_TRUE(of("/Panel/Gone").empty());
  const auto& all = list.commands();
  ASSERT_EQ(all.size(), 4u);
  const char* order[] = {"/Panel", "/Panel/Title", "/Coin", "/Odd"};
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].object, engine.scene()->findPath(order[i])) << order[i];
    EXPECT_EQ(all[i].firstIndex, next) << "commands cover the indices in order";
    next += all[i].indexCount;
  }
  EXPECT_EQ(next, list.indices().size());

  EXPECT_EQ(all[0].kind, UiDrawKind::Panel);
  EXPECT_EQ(all[0].colour, (UiColour{0.2f, 0.4f, 0.6f, 0.5f}));
  EXPECT_EQ(all[1].kind, UiDrawKind::Text);
  EXPECT_EQ(all[1].colour, (UiColour{1, 0, 0, 1}));
  // Half a coin: the left half of the box and of the sprite, from the sprite atlas (u + 2).
  EXPECT_EQ(all[2].kind, UiDrawKind::Sprite);
  const UiVertex& right = list.vertices()[list.indices()[all[2].firstIndex + 1]];
  EXPECT_FLOAT_EQ(right.x, 750);
  EXPECT_FLOAT_EQ(right.u, 2 + 0.625f);
  // A sprite the atlas lacks: a plain panel in its place.
  EXPECT_EQ(all[3].kind, UiDrawKind::Panel);
  expectRect(all[3].rect, 900, 0, 100, 100);

  // Hiding the panel hides its children too; nothing else moves.
  engine.scene()->findPath("/Panel")->setActive(false);
  repaint();
  ASSERT_EQ(list.commands().size(), 2u);
  EXPECT_EQ(list.commands()[0].object, engine.scene()->findPath("/Coin"));
}

// The minimap's centre and range, and the joystick's knob, come from the scene.
TEST_F(UiDrawListTest, TheMinimapAndTheKnobFollowTheirSceneData) {
  paint(R"([{"name": "Cub", "position": [100, 0, 50]},
            {"name": "Rabbit", "position": [105, 0, 50], "components": [{"type": "MinimapMarker",
               "colour": [0, 1, 0]}]},
            {"name": "Map", "components": [{"type": "Image", "colour": [0.2, 0.3, 0.2], )" +
        at(1000, 0, 200, 200) + R"(}, {"type": "Minimap", "centre": "/Cub", "range": 10}]},
            {"name": "Stick", "components": [{"type": "Joystick", "knobSprite": "coin"},
               {"type": "Image", "sprite": "ring", )" +
        at(0, 800, 200, 200) + "}]}]");
  // The map's panel, its frame (it has no sprite), the rabbit half way to the east edge, and
  // the cub's arrow in the middle.
  const auto map = of("/Map");
  ASSERT_EQ(map.size(), 4u);
  EXPECT_EQ(map[0].kind, UiDrawKind::Panel);
  EXPECT_EQ(map[1].kind, UiDrawKind::Frame);
  EXPECT_EQ(map[2].kind, UiDrawKind::Shape);
  EXPECT_EQ(map[2].colour, (UiColour{0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(map[2].rect.x + map[2].rect.w / 2, 1100 + 50);
  EXPECT_FLOAT_EQ(map[2].rect.y + map[2].rect.h / 2, 100);
  EXPECT_EQ(map[3].kind, UiDrawKind::Shape);
  EXPECT_EQ(map[3].colour, (UiColour{1, 1, 1, 1}));
  // No joystick steers an animal (it has none): no edge arrows. Its ring has no sprite (a
  // disc), its knob is the scene's sprite, in the middle while nobody drags it.
  const auto stick = of("/Stick");
  ASSERT_EQ(stick.size(), 2u);
  EXPECT_EQ(stick[0].kind, UiDrawKind::Shape);
  EXPECT_EQ(stick[1].kind, UiDrawKind::Sprite);
  expectRect(stick[1].rect, 100 - 40, 900 - 40, 80, 80);
  const UiVertex& knob = list.vertices()[list.indices()[stick[1].firstIndex]];
  EXPECT_FLOAT_EQ(knob.u, 2 + sprites.coin.u0);
  // Without a knob sprite the knob is a plain disc; a map without a centre shows no marks.
  engine.scene()->findPath("/Stick")->get<Joystick>()->knobSprite.clear();
  engine.scene()->findPath("/Map")->get<Minimap>()->centre = nullptr;
  repaint();
  EXPECT_EQ(of("/Stick")[1].kind, UiDrawKind::Shape);
  EXPECT_EQ(of("/Map").size(), 1u);
}

TEST_F(UiDrawListTest, ShapesAndTextThatShowNothingListNothing) {
  list.begin(glyphs);
  list.rect({0, 0, 0, 10}, {1, 1, 1, 1});
  list.rect({0, 0, 10, 10}, {1, 1, 1, 0});
  list.disc(5, 5, 0, {1, 1, 1, 1});
  list.text("", {0, 0, 100, 20}, 20, {1, 1, 1, 1}, UiAlign::Left, false);
  list.sprite({0, 0, 10, 10}, sprites.coin, {1, 1, 1, 1}, 0.5f, 0.5f);
  EXPECT_TRUE(list.commands().empty());
  EXPECT_TRUE(list.indices().empty());
  // A long text shrinks until it fits its box, and wraps at spaces.
  list.text("aaaa bbbb", {0, 0, 50, 40}, 20, {1, 1, 1, 1}, UiAlign::Left, true);
  ASSERT_EQ(list.commands().size(), 1u);
  // Two lines of four letters, each line over its dark band: 2 * (1 + 4) quads.
  EXPECT_EQ(list.commands()[0].indexCount, 2 * 5 * 6u);
}

}  // namespace
}  // namespace vel

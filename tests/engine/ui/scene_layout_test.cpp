// The shipped scenes' layouts: at 1280 x 720 and at 800 x 600, at every UI scale from 75 % to
// 200 %, every widget lies inside the canvas, and no two controls (buttons, input fields, the
// joystick) of one screen overlap (a control inside another, such as a gift button's badge, is
// part of it; two alternates in exactly the same place, such as Buy and Select, are one
// control at a time). Every sprite a scene names is in the UI's atlas.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/render/ui_sprites.h"
#include "engine/scene_catalog.h"
#include "engine/scene_files/scene_loader.h"
#include "engine/ui/ui_layout.h"
#include "game/frontend/tutorial_script.h"
#include "game/register_game_components.h"
#include "platform/components/active_switch.h"
#include "platform/components/button.h"
#include "platform/components/image.h"
#include "platform/components/input_field.h"
#include "platform/components/joystick.h"
#include "platform/object.h"

namespace vel {
namespace {

std::string describe(const UiNode& n) {
  std::ostringstream s;
  s << n.object->path() << " at " << n.rect.x << "," << n.rect.y << " size " << n.rect.w << "x"
    << n.rect.h;
  return s.str();
}

// The screen a control belongs to: its nearest ancestor that opens and closes as one (an
// ActiveSwitch) or covers what lies behind it (a dialog's dimming), else the topmost object
// under the root.
const GameObject* screenOf(const GameObject& o) {
  const GameObject* top = &o;
  for (const GameObject* p = o.parent(); p != nullptr; p = p->parent()) {
    const Image* dim = p->get<Image>();
    if (p->get<ActiveSwitch>() != nullptr || (dim != nullptr && dim->blocksPointer)) return p;
    if (p->parent() != nullptr) top = p;
  }
  return top;
}

bool isAncestor(const GameObject& a, const GameObject& b) {
  for (const GameObject* p = b.parent(); p != nullptr; p = p->parent())
    if (p == &a) return true;
  return false;
}

class SceneLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(SceneLayout, FitsTheCanvasWithoutOverlappingButtons) {
  Engine engine(EngineConfig{});
  registerEngineComponents(engine.registry());
  registerGameComponents(engine.registry());
  SceneCatalog catalog;
  std::string error;
  ASSERT_TRUE(catalog.read(VELLICOR_SCENES_DIR, error)) << error;
  const int index = catalog.indexOf(GetParam());
  ASSERT_GE(index, 0);
  std::vector<std::string> errors;
  auto scene = engine.newScene(GetParam());
  ASSERT_TRUE(loadSceneFile(engine.registry(), *scene, catalog.directory,
                            catalog.directory / catalog.files[index], errors))
      << (errors.empty() ? "" : errors.front());

  std::ifstream indexFile(std::string(VELLICOR_ASSETS_DIR) + "/ui/sprites.txt");
  std::stringstream spriteIndex;
  spriteIndex << indexFile.rdbuf();
  std::vector<std::string> problems;
  const auto sprites = render::parseSpriteIndex(spriteIndex.str(), 4096, 4096, problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  for (Component* c : scene->componentsOf(Image::bindings())) {
    const auto* img = static_cast<Image*>(c);
    if (img->sprite.empty()) continue;
    EXPECT_EQ(sprites.count(img->sprite), 1u)
        << img->object().path() << " shows the sprite \"" << img->sprite
        << "\", which the atlas lacks (scripts/gen_sprites.py)";
  }

  UiLayout layout;
  for (auto [w, h] : {std::pair{1280.f, 720.f}, std::pair{800.f, 600.f}})
    for (float uiScale : {0.75f, 1.0f, 1.5f, 2.0f}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)) +
                   " at " + std::to_string(static_cast<int>(uiScale * 100)) + " %");
      layout.update(*scene, w, h, uiScale);
      ASSERT_FALSE(layout.nodes().empty());
      std::vector<const UiNode*> buttons;  // the controls
      for (const UiNode& n : layout.nodes()) {
        EXPECT_TRUE(n.rect.inside(layout.canvas())) << describe(n) << " leaves the canvas";
        if (n.object->get<Button>() != nullptr || n.object->get<InputField>() != nullptr ||
            n.object->get<Joystick>() != nullptr)
          buttons.push_back(&n);
      }
      for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
          const GameObject &a = *buttons[i]->object, &b = *buttons[j]->object;
          if (screenOf(a) != screenOf(b) || isAncestor(a, b) || isAncestor(b, a)) continue;
          const UiRect &ra = buttons[i]->rect, &rb = buttons[j]->rect;
          if (ra.x == rb.x && ra.y == rb.y && ra.w == rb.w && ra.h == rb.h) continue;
          EXPECT_FALSE(buttons[i]->rect.overlaps(buttons[j]->rect))
              << describe(*buttons[i]) << " overlaps " << describe(*buttons[j]);
        }
    }
}

// The first-run tutorial lays its pictures of the play controls where the controls are and
// points at one with a hand at each step: the hand touches no other control, and the skip
// control covers none of them.
TEST(TutorialLayout, HandsAndSkipLeaveTheOtherControlsClear) {
  Engine engine(EngineConfig{});
  registerEngineComponents(engine.registry());
  registerGameComponents(engine.registry());
  SceneCatalog catalog;
  std::string error;
  ASSERT_TRUE(catalog.read(VELLICOR_SCENES_DIR, error)) << error;
  const int index = catalog.indexOf("Tiger Scene");
  ASSERT_GE(index, 0);
  std::vector<std::string> errors;
  auto scene = engine.newScene("Tiger Scene");
  ASSERT_TRUE(loadSceneFile(engine.registry(), *scene, catalog.directory,
                            catalog.directory / catalog.files[index], errors));
  GameObject* tutorial = scene->findPath("/Canvas/TutorialUI");
  GameObject* controls = scene->findPath("/Canvas/GameplayButtons");
  GameObject* skip = scene->findPath("/Canvas/TutorialUI/SkipButton");
  ASSERT_TRUE(tutorial && controls && skip);
  const auto* script =
      static_cast<const TutorialScript*>(scene->componentsOf(TutorialScript::bindings()).front());
  tutorial->setActive(true);
  controls->setActive(true);
  for (GameObject* o : script->Btns) o->setActive(true);
  for (GameObject* o : script->Hands) o->setActive(true);

  UiLayout layout;
  for (auto [w, h] : {std::pair{1280.f, 720.f}, std::pair{800.f, 600.f}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)));
    layout.update(*scene, w, h, 1);
    // What a hand or the skip control may not cover: the pictures and the real controls.
    std::vector<const UiNode*> targets;
    for (GameObject* o : script->Btns) targets.push_back(layout.find(*o));
    for (const UiNode& n : layout.nodes())
      if (isAncestor(*controls, *n.object) && n.object->get<Button>() != nullptr)
        targets.push_back(&n);
    for (std::size_t k = 0; k < script->Hands.size(); ++k) {
      const UiNode* hand = layout.find(*script->Hands[k]);
      const UiNode* own = layout.find(*script->Btns[k]);
      ASSERT_TRUE(hand && own);
      for (const UiNode* t : targets) {
        ASSERT_NE(t, nullptr);
        // Its own control: the picture and the real control in the same place.
        const bool itsOwn = t->rect.x == own->rect.x && t->rect.y == own->rect.y &&
                            t->rect.w == own->rect.w && t->rect.h == own->rect.h;
        if (itsOwn) continue;
        EXPECT_FALSE(hand->rect.overlaps(t->rect))
            << describe(*hand) << " lies on " << describe(*t);
      }
    }
    const UiNode* skipNode = layout.find(*skip);
    ASSERT_NE(skipNode, nullptr);
    for (const UiNode* t : targets)
      EXPECT_FALSE(skipNode->rect.overlaps(t->rect))
          << describe(*skipNode) << " covers " << describe(*t);
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedScenes, SceneLayout,
                         ::testing::Values("Loading", "MainMenu", "Tiger Scene"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

}  // namespace
}  // namespace vel

// The UI layer without a window: widget rectangles for any window size, the layout fields'
// range rules, and a player's pointer, focus, back key, joystick and typing on a small screen.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/scene_files/scene_loader.h"
#include "engine/ui/ui_interaction.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_press.h"
#include "platform/components/button.h"
#include "platform/components/controller_event.h"
#include "platform/components/input_field.h"
#include "platform/components/joystick.h"
#include "platform/object.h"
#include "tests/support/temp_dir.h"

namespace vel {
namespace {

class UiTest : public ::testing::Test {
 protected:
  UiTest() { registerEngineComponents(engine.registry()); }

  // Loads `objects` (a JSON array) as a scene and starts it; the load errors land in errors.
  bool load(const std::string& objects) {
    const auto file = folder.path() / "scene.json";
    std::ofstream(file) << R"({"objects": )" << objects << "}";
    errors.clear();
    auto scene = engine.newScene("Test");
    if (!loadSceneFile(engine.registry(), *scene, folder.path(), file, errors)) return false;
    engine.startScene(std::move(scene));
    return true;
  }
  GameObject& at(const char* path) {
    GameObject* o = engine.scene()->findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  Engine engine{EngineConfig{}};
  test::TempDir folder{"vellicor-ui"};
  std::vector<std::string> errors;
};

std::string widget(const char* name, const char* fields, const char* children = "[]") {
  return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "Image", )" + fields +
         R"(}], "children": )" + children + "}";
}

TEST_F(UiTest, RectanglesFollowAnchorPivotOffsetAndSpanForAnyWindow) {
  ASSERT_TRUE(load(
      "[" + widget("TopLeft", R"("anchor": [0, 1, 0], "pivot": [0, 1, 0],
                                        "offset": [20, -10, 0], "size": [200, 100, 0])") +
      "," +
      widget("Centre", R"("size": [400, 200, 0])",
             ("[" + widget("Child", R"("anchor": [1, 0, 0], "size": [40, 20, 0])") + "]").c_str()) +
      "," + widget("Cover", R"("anchor": [0, 0, 0], "anchorMax": [1, 1, 0],
                                            "size": [0, 0, 0])") +
      "," + widget("Strip", R"("anchor": [0, 0, 0], "anchorMax": [1, 0, 0],
                                            "pivot": [0.5, 0, 0], "size": [-0, 108, 0])") +
      "]"))
      << errors.front();
  struct Case {
    const char* path;
    float w, h, scale;
    UiRect want;
  };
  const Case cases[] = {
      // 1280 x 720: two thirds of the reference, y down from the top.
      {"/TopLeft", 1280, 720, 1, {13.333f, 6.667f, 133.333f, 66.667f}},
      {"/Centre", 1280, 720, 1, {506.667f, 293.333f, 266.667f, 133.333f}},
      {"/Centre/Child", 1280, 720, 1, {760, 420, 26.667f, 13.333f}},
      {"/Cover", 1280, 720, 1, {0, 0, 1280, 720}},
      {"/Strip", 1280, 720, 1, {0, 648, 1280, 72}},
      // 800 x 600: the reference fits the width; edges stay on the window's edges.
      {"/TopLeft", 800, 600, 1, {8.333f, 4.167f, 83.333f, 41.667f}},
      {"/Cover", 800, 600, 1, {0, 0, 800, 600}},
      {"/Strip", 800, 600, 1, {0, 555, 800, 45}},
      // The player's UI scale enlarges widgets about their anchors.
      {"/Centre", 1280, 720, 2, {373.333f, 226.667f, 533.333f, 266.667f}},
  };
  UiLayout layout;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.w) + " scale " +
                 std::to_string(c.scale));
    layout.update(*engine.scene(), c.w, c.h, c.scale);
    const UiNode* n = layout.find(at(c.path));
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->rect.x, c.want.x, 0.01f);
    EXPECT_NEAR(n->rect.y, c.want.y, 0.01f);
    EXPECT_NEAR(n->rect.w, c.want.w, 0.01f);
    EXPECT_NEAR(n->rect.h, c.want.h, 0.01f);
  }
}

// The player's UI scale grows each screen as far as it fits: corner widgets the whole way, a
// panel as wide as the reference screen only until it fills the window (centred, off its
// edges), two widgets of a screen no further than until they would meet, and a panel shown
// under a top bar keeps clear of the bar (at 1280 x 720 the bar would reach over where the
// panel's control lies at 100 %, so the two share one scale).
TEST_F(UiTest, EachScreenGrowsWithTheUiScaleAsFarAsItFits) {
  const auto group = [](const char* name, const char* comps, const std::string& children) {
    return std::string(R"({"name": ")") + name + R"(", "components": [)" + comps +
           R"(], "children": [)" + children + "]}";
  };
  const char* kSwitch = R"({"type": "ActiveSwitch"})";
  ASSERT_TRUE(load(
      "[" +
      group("Canvas", "",
            group("Hud", "", widget("Corner", R"("anchor": [0, 1, 0], "pivot": [0, 1, 0],
                                      "offset": [20, -20, 0], "size": [100, 50, 0])")) +
                "," + group("Wide", kSwitch, widget("Banner", R"("size": [1800, 200, 0])")) + "," +
                group("Pair", kSwitch,
                      widget("Left", R"("anchor": [0, 0.5, 0], "offset": [400, 0, 0],
                                        "size": [200, 100, 0])") +
                          "," + widget("Right", R"("anchor": [1, 0.5, 0], "offset": [-400, 0, 0],
                                             "size": [200, 100, 0])")) +
                "," +
                group("Top", "", widget("Bar", R"("anchor": [0, 1, 0], "offset": [300, -100, 0],
                                      "size": [500, 120, 0])")) +
                "," +
                group("Shop", kSwitch,
                      widget("Back", R"("anchor": [0, 0.5, 0], "offset": [150, 250, 0],
                                       "size": [200, 80, 0])"))) +
      "]"))
      << errors.front();
  UiLayout layout;
  auto rect = [&](const char* path) { return layout.find(at(path))->rect; };
  for (auto [w, h] : {std::pair{1280.f, 720.f}, std::pair{800.f, 600.f}}) {
    SCOPED_TRACE(std::to_string(w));
    const float base = std::min(w / 1920, h / 1080);
    layout.update(*engine.scene(), w, h, 2);
    EXPECT_NEAR(rect("/Canvas/Hud/Corner").w, 100 * base * 2, 0.01f);
    EXPECT_NEAR(rect("/Canvas/Hud/Corner").x, 20 * base * 2, 0.01f);
    const UiRect banner = rect("/Canvas/Wide/Banner");
    EXPECT_TRUE(banner.inside(layout.canvas(), 0)) << banner.x << " " << banner.w;
    EXPECT_GT(banner.w, 1800 * base);  // larger than at 100 %, as large as fits
    EXPECT_GT(banner.x, 5 * base);
    EXPECT_NEAR(banner.x + banner.w / 2, w / 2, 0.01f);
    EXPECT_FALSE(rect("/Canvas/Pair/Left").overlaps(rect("/Canvas/Pair/Right")));
    EXPECT_GT(rect("/Canvas/Pair/Left").w, 200 * base * 1.2f);
    EXPECT_FALSE(rect("/Canvas/Top/Bar").overlaps(rect("/Canvas/Shop/Back")));
    const float bar = layout.find(at("/Canvas/Top/Bar"))->scale;
    const float back = layout.find(at("/Canvas/Shop/Back"))->scale;
    if (w == 1280) {
      EXPECT_EQ(bar, back);
      EXPECT_GT(bar, base);
    } else {
      EXPECT_FLOAT_EQ(bar, base * 2);
      EXPECT_GT(back, base);
    }
    // With the shop hidden the bar has the room to itself; at 100 % nothing moves.
    at("/Canvas/Shop").setActive(false);
    layout.update(*engine.scene(), w, h, 2);
    EXPECT_FLOAT_EQ(layout.find(at("/Canvas/Top/Bar"))->scale, base * 2);
    layout.update(*engine.scene(), w, h, 1);
    EXPECT_FLOAT_EQ(rect("/Canvas/Wide/Banner").w, 1800 * base);
    for (const UiNode& n : layout.nodes()) EXPECT_FLOAT_EQ(n.scale, base) << n.object->path();
    at("/Canvas/Shop").setActive(true);
  }
}

// An animal's health bar hangs over the animal: at its point on the screen through the
// camera's matrix, hidden behind the camera or without one; the HUD stays on the canvas.
TEST_F(UiTest, WidgetsOverABodyFollowItsPointOnTheScreen) {
  ASSERT_TRUE(load(R"([
    {"name": "Fox", "position": [2, 1, 4], "components": [{"type": "BoxCollider"}],
     "children": [{"name": "HealthBar", "position": [0, 2, 0], "children": [)" +
                   widget("Frame", R"("size": [150, 30, 0])") + R"(]}]},
    )" + widget("Hud", R"("size": [150, 30, 0])") +
                   "]"))
      << errors.front();
  // A view whose clip w is the depth z: x and y on the screen are x / z and y / z.
  std::array<float, 16> view{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
  UiLayout layout;
  layout.update(*engine.scene(), 1280, 720, 1, view.data());
  const UiNode* bar = layout.find(at("/Fox/HealthBar/Frame"));
  const UiNode* hud = layout.find(at("/Hud"));
  ASSERT_TRUE(bar && hud);
  EXPECT_TRUE(bar->shown);
  EXPECT_NEAR(bar->rect.x, 0.75f * 1280 - 50, 0.01f);  // 100 x 20 about (960, 90)
  EXPECT_NEAR(bar->rect.y, 90 - 10, 0.01f);
  EXPECT_NEAR(hud->rect.x, 640 - 50, 0.01f);
  EXPECT_TRUE(hud->shown);

  at("/Fox").setPosition({2, 1, 60});  // far away: half its size
  layout.update(*engine.scene(), 1280, 720, 1, view.data());
  EXPECT_NEAR(layout.find(at("/Fox/HealthBar/Frame"))->rect.w, 50, 0.01f);
  at("/Fox").setPosition({2, 1, -4});  // behind the camera
  layout.update(*engine.scene(), 1280, 720, 1, view.data());
  EXPECT_FALSE(layout.find(at("/Fox/HealthBar/Frame"))->shown);
  at("/Fox").setPosition({2, 1, 4});
  layout.update(*engine.scene(), 1280, 720);  // no camera
  EXPECT_FALSE(layout.find(at("/Fox/HealthBar/Frame"))->shown);
  EXPECT_TRUE(layout.find(at("/Hud"))->shown);
}

TEST_F(UiTest, BadLayoutValuesAreRefusedWithTheirPlace) {
  const struct {
    const char* fields;
    const char* where;
  } cases[] = {
      {R"("anchor": [1.5, 0, 0])", "Image.anchor"},
      {R"("anchorMax": [0.5, 2, 0])", "Image.anchorMax"},
      {R"("pivot": [-0.1, 0, 0])", "Image.pivot"},
      {R"("size": [-10, 20, 0])", "Image.size"},
      {R"("alpha": 1.5)", "Image.alpha"},
      {R"("fillMethod": "diagonal")", "Image.fillMethod"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    EXPECT_FALSE(load("[" + widget("Bad", c.fields) + "]"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/Bad"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.where), std::string::npos) << errors[0];
  }
}

// A screen with two controls side by side, a locked one under them and a name field on top;
// a hidden dialog over it all whose close control sits where the right control is.
constexpr const char* kScreen = R"([
  {"name": "Canvas", "children": [
    {"name": "Menu", "children": [
      {"name": "Left", "components": [{"type": "Button", "offset": [-300, 0, 0],
        "size": [200, 100, 0], "onClick": [{"target": "/Marks/Left", "component": "ActiveSwitch",
        "operation": "hide"}]}]},
      {"name": "Right", "components": [{"type": "Button", "offset": [300, 0, 0],
        "size": [200, 100, 0], "onClick": [{"target": "/Marks/Right",
        "component": "ActiveSwitch", "operation": "hide"}]}]},
      {"name": "Locked", "components": [{"type": "Button", "offset": [0, -300, 0],
        "size": [200, 100, 0], "onClick": [{"target": "/Marks/Locked",
        "component": "ActiveSwitch", "operation": "hide"}]}],
        "children": [{"name": "Lock", "components": [{"type": "Image", "size": [200, 100, 0]},
          {"type": "ClickBlocker", "blocked": ["/Canvas/Menu/Locked"]}]}]},
      {"name": "Name", "components": [{"type": "InputField", "offset": [0, 300, 0],
        "size": [400, 80, 0], "characterLimit": 4}]},
      {"name": "Stick", "components": [{"type": "Joystick"}, {"type": "Image",
        "anchor": [0, 0, 0], "offset": [200, 200, 0], "size": [300, 300, 0]}]},
      {"name": "Sprint", "components": [{"type": "ControllerEvent", "eventName": "Sprint"},
        {"type": "Image", "anchor": [1, 0, 0], "offset": [-200, 200, 0], "size": [120, 120, 0]}]}
    ]},
    {"name": "Dialog", "active": false, "components": [{"type": "Image", "anchor": [0, 0, 0],
      "anchorMax": [1, 1, 0], "size": [0, 0, 0], "blocksPointer": true}],
      "children": [{"name": "CloseButton", "components": [{"type": "Button", "back": true,
        "offset": [300, 0, 0], "size": [200, 100, 0], "onClick": [{"target": "/Marks/Close",
        "component": "ActiveSwitch", "operation": "hide"}]}]}]}
  ]},
  {"name": "Marks", "children": [
    {"name": "Left", "components": [{"type": "ActiveSwitch"}]},
    {"name": "Right", "components": [{"type": "ActiveSwitch"}]},
    {"name": "Locked", "components": [{"type": "ActiveSwitch"}]},
    {"name": "Close", "components": [{"type": "ActiveSwitch"}]}
  ]}
])";

class UiScreen : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(load(kScreen)) << errors.front(); }
  // Lays the screen out at 1280 x 720, as a window does every frame.
  void frame() {
    layout.update(*engine.scene(), 1280, 720);
    ui.refresh(layout);
  }
  void click(float x, float y) {
    frame();
    ui.pointerMove(x, y);
    ui.pointerDown(x, y);
    ui.pointerUp(x, y);
  }
  bool pressed(const char* mark) {
    return !at((std::string("/Marks/") + mark).c_str()).activeSelf();
  }
  UiLayout layout;
  UiInteraction ui{engine};
};

// Centres at 1280 x 720: Left (440, 360), Right (840, 360), Locked (640, 560), Name (640, 160),
// Stick (133.3, 586.7) with 100 px to its ring, Sprint (1146.7, 586.7) 80 px wide.
TEST_F(UiScreen, ClicksHitTheTopmostControlAndALockBlocksItsControl) {
  click(200, 100);  // nothing there
  click(640, 560);  // the lock sign's blocker keeps its control from being pressed
  EXPECT_FALSE(pressed("Locked"));
  click(440, 360);
  EXPECT_TRUE(pressed("Left"));
  EXPECT_FALSE(pressed("Right"));

  // Down on one control and up on another presses neither.
  frame();
  ui.pointerDown(840, 360);
  ui.pointerUp(440, 360);
  EXPECT_FALSE(pressed("Right"));

  at("/Canvas/Dialog").setActive(true);
  click(440, 360);  // the dialog's dimming covers the screen behind it
  EXPECT_EQ(ui.hit(440, 360).button, nullptr);
  EXPECT_TRUE(ui.hit(440, 360).blocked);
  click(840, 360);
  EXPECT_TRUE(pressed("Close"));
  EXPECT_FALSE(pressed("Right"));
}

TEST_F(UiScreen, FocusMovesThroughTheShownControlsAndBackPressesTheDialogsClose) {
  frame();
  EXPECT_FALSE(ui.back());  // the screen has no back control: the game may take the key
  ui.navigate(UiDirection::Right);
  ASSERT_EQ(ui.focused(), at("/Canvas/Menu/Left").get<Button>());
  ui.navigate(UiDirection::Right);
  EXPECT_EQ(ui.focused(), at("/Canvas/Menu/Right").get<Button>());
  ui.navigate(UiDirection::Down);  // the locked control below cannot take the focus
  EXPECT_EQ(ui.focused(), at("/Canvas/Menu/Right").get<Button>());
  ui.submit();
  EXPECT_TRUE(pressed("Right"));

  at("/Canvas/Dialog").setActive(true);
  frame();
  EXPECT_EQ(ui.focused(), nullptr);  // the focused control is covered now
  std::vector<Button*> reachable;
  ui.reachable(reachable);
  EXPECT_EQ(reachable, std::vector<Button*>{at("/Canvas/Dialog/CloseButton").get<Button>()});
  EXPECT_TRUE(ui.back());
  EXPECT_TRUE(pressed("Close"));
}

TEST_F(UiScreen, KeysAndThePadReachTheUiThroughOneCommand) {
  frame();
  // While a level runs under the UI the arrows and Enter stay the game's, and so does Back
  // when no back control is shown (Esc pauses the level then).
  for (UiCommand c : {UiCommand::Right, UiCommand::Press, UiCommand::Back})
    EXPECT_FALSE(ui.command(c, true));
  EXPECT_EQ(ui.focused(), nullptr);
  // On a menu they move the focus and press it.
  EXPECT_TRUE(ui.command(UiCommand::Right, false));
  EXPECT_EQ(ui.focused(), at("/Canvas/Menu/Left").get<Button>());
  EXPECT_TRUE(ui.command(UiCommand::Press, false));
  EXPECT_TRUE(pressed("Left"));
  EXPECT_TRUE(ui.keyboardMode());  // the focus frame shows

  // While a field is edited every command is typing's: none moves or presses a control.
  click(640, 160);
  ASSERT_NE(ui.editing(), nullptr);
  EXPECT_TRUE(ui.command(UiCommand::Right, false));
  EXPECT_TRUE(ui.command(UiCommand::Press, true));
  EXPECT_EQ(ui.editing(), nullptr);
  EXPECT_FALSE(pressed("Right"));

  // A dialog's close control takes Back, over a level too.
  at("/Canvas/Dialog").setActive(true);
  frame();
  EXPECT_TRUE(ui.command(UiCommand::Back, true));
  EXPECT_TRUE(pressed("Close"));
}

TEST_F(UiScreen, DraggingTheJoystickSteersLikeAThumbStick) {
  frame();
  const float cx = 133.333f, cy = 586.667f, full = 75;  // three quarters of the way: a full push
  auto expectStick = [&](float x, float y) {
    EXPECT_NEAR(ui.stick().x, x, 1e-3f);
    EXPECT_NEAR(ui.stick().y, y, 1e-3f);
  };
  ui.pointerDown(cx + 200, cy);  // beside it: not the joystick
  EXPECT_EQ(ui.stickHeld(), nullptr);
  ui.pointerMove(cx, cy);  // sliding onto it without a press does not grab it either
  EXPECT_EQ(ui.stickHeld(), nullptr);
  ui.pointerUp(cx, cy);

  ui.pointerDown(cx + full / 2, cy);  // a press off centre pushes at once
  ASSERT_EQ(ui.stickHeld(), at("/Canvas/Menu/Stick").get<Joystick>());
  expectStick(0.5f, 0);
  EXPECT_TRUE(ui.hit(cx, cy).stick != nullptr);
  ui.pointerMove(cx, cy - 400);  // dragged far up, off the joystick: a full push up
  expectStick(0, 1);
  ui.pointerMove(cx + 300, cy + 300);  // down and right, never longer than 1
  expectStick(0.7071f, -0.7071f);
  ui.pointerUp(cx + 300, cy + 300);
  EXPECT_EQ(ui.stickHeld(), nullptr);
  expectStick(0, 0);

  // Held while it disappears (a dialog hides the controls), it lets go.
  ui.pointerDown(cx, cy + full);
  expectStick(0, -1);
  at("/Canvas/Menu/Stick").setActive(false);
  frame();
  EXPECT_EQ(ui.stickHeld(), nullptr);
  expectStick(0, 0);
}

// The Sprint control holds its action while the pointer that went down on it stays down.
TEST_F(UiScreen, TheSprintControlIsHeldWhileThePointerHoldsIt) {
  frame();
  const float x = 1146.667f, y = 586.667f;
  const auto* sprint = at("/Canvas/Menu/Sprint").get<ControllerEvent>();
  EXPECT_EQ(ui.hit(x, y).hold, sprint);
  ui.pointerMove(x, y);  // over it without a press: not held
  EXPECT_EQ(ui.holding(), nullptr);
  ui.pointerDown(x + 30, y - 30);
  ASSERT_EQ(ui.holding(), sprint);
  EXPECT_EQ(ui.holding()->eventName, "Sprint");
  ui.pointerMove(x - 100, y);  // a thumb sliding off keeps it
  EXPECT_EQ(ui.holding(), sprint);
  ui.pointerUp(x - 100, y);
  EXPECT_EQ(ui.holding(), nullptr);

  ui.pointerDown(x, y);  // held while it disappears (a dialog hides the controls): let go
  at("/Canvas/Menu/Sprint").setActive(false);
  frame();
  EXPECT_EQ(ui.holding(), nullptr);
}

TEST_F(UiScreen, TypedCharactersGoToTheEditedFieldUpToItsLimit) {
  auto* field = at("/Canvas/Menu/Name").get<InputField>();
  field->text = "old";
  ui.typeCodepoint(U'x');  // no field is being edited
  EXPECT_EQ(field->text, "old");
  click(640, 160);
  ASSERT_EQ(ui.editing(), field);
  EXPECT_TRUE(ui.selectionAll());
  for (char32_t c : {U'Z', U'o', U'ë', U'🐯', U'!'}) ui.typeCodepoint(c);  // typing replaces
  EXPECT_EQ(field->text, "Zoë🐯");  // four characters: the limit
  ui.erase();
  EXPECT_EQ(field->text, "Zoë");
  ui.erase();
  EXPECT_EQ(field->text, "Zo");
  ui.typeCodepoint(0x7F);  // control characters are not text
  ui.typeCodepoint(0xD800);
  EXPECT_EQ(field->text, "Zo");
  ui.submit();  // Enter ends the edit
  EXPECT_EQ(ui.editing(), nullptr);
}

TEST_F(UiScreen, EveryPressGoesThroughOnePathWithItsReason) {
  auto* locked = at("/Canvas/Menu/Locked").get<Button>();
  EXPECT_EQ(pressButton(engine, *locked), PressOutcome::NotInteractable);
  auto* close = at("/Canvas/Dialog/CloseButton").get<Button>();
  EXPECT_EQ(pressButton(engine, *close), PressOutcome::Hidden);
  auto* left = at("/Canvas/Menu/Left").get<Button>();
  left->setEnabled(false);
  EXPECT_EQ(pressButton(engine, *left), PressOutcome::Disabled);
  left->setEnabled(true);
  EXPECT_EQ(pressButton(engine, *left), PressOutcome::Clicked);
  EXPECT_TRUE(pressed("Left"));
}

}  // namespace
}  // namespace vel

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/components/animation_events.h"
#include "platform/components/animator.h"
#include "platform/components/audio_source.h"
#include "platform/components/button.h"
#include "platform/components/camera.h"
#include "platform/components/image.h"
#include "platform/components/input_field.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/orbit_camera.h"

namespace {

// Records the calls that buttons and animation events make on it.
class Probe : public vel::Component {
  VEL_COMPONENT(Probe)
 public:
  std::vector<std::string> calls;
  std::int32_t lastInt = 0;
  float lastFloat = 0;
  std::string lastString;
  bool lastBool = false;

  void Ping() { calls.push_back("Ping"); }
  void TakeInt(std::int32_t v) {
    calls.push_back("TakeInt");
    lastInt = v;
  }
  void TakeFloat(float v) {
    calls.push_back("TakeFloat");
    lastFloat = v;
  }
  void TakeString(std::string v) {
    calls.push_back("TakeString");
    lastString = v;
  }
  void TakeBool(bool v) {
    calls.push_back("TakeBool");
    lastBool = v;
  }
  void HideSelf() {
    calls.push_back("HideSelf");
    object().setActive(false);
  }
};

const vel::ClassBinding& Probe::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<Probe>("Probe")
                                             .op("Ping", &Probe::Ping)
                                             .op("TakeInt", &Probe::TakeInt)
                                             .op("TakeFloat", &Probe::TakeFloat)
                                             .op("TakeString", &Probe::TakeString)
                                             .op("TakeBool", &Probe::TakeBool)
                                             .op("HideSelf", &Probe::HideSelf)
                                             .build();
  return table;
}

class ComponentsTest : public ::testing::Test {
 protected:
  ComponentsTest() : engine(vel::EngineConfig{}) {
    vel::registerEngineComponents(engine.registry());
    engine.registry().add<Probe>();
    scene = engine.newScene("T");
  }

  void start() { engine.startScene(std::move(scene)); }

  // Warning lines that contain every one of `parts`.
  std::size_t linesWith(std::initializer_list<std::string> parts) {
    std::size_t n = 0;
    for (const auto& line : engine.logRecord().lines()) {
      bool all = true;
      for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
      n += all ? 1 : 0;
    }
    return n;
  }

  vel::Engine engine;
  std::unique_ptr<vel::Scene> scene;
};

TEST_F(ComponentsTest, RegistersEveryEngineComponentUnderItsClassName) {
  for (const char* name : {"BoxCollider",
                           "SphereCollider",
                           "RigidBody",
                           "Animator",
                           "AnimationEvents",
                           "AudioSource",
                           "MeshRenderer",
                           "SkinnedMeshRenderer",
                           "Camera",
                           "Text",
                           "Image",
                           "Button",
                           "InputField",
                           "AnimalController",
                           "AnimalStats",
                           "ControllerEvent",
                           "ControllerEventListener",
                           "MinimapMarker",
                           "NavAgent",
                           "OrbitCamera",
                           "Joystick"}) {
    const vel::ClassBinding* table = engine.registry().find(name);
    ASSERT_NE(table, nullptr) << name;
    EXPECT_EQ(table->typeName, name);
    EXPECT_TRUE(table->create) << name;
  }
  // Widgets carry the shared layout fields beside their own.
  for (const char* widget : {"Text", "Image", "Button", "InputField"})
    for (const char* field : {"anchor", "offset", "size"})
      EXPECT_NE(engine.registry().find(widget)->field(field), nullptr) << widget << "." << field;
  for (const char* field :
       {"interactable", "label", "targets", "components", "operations", "arguments"})
    EXPECT_NE(vel::Button::bindings().field(field), nullptr) << field;
}

TEST_F(ComponentsTest, ButtonRunsEachBindingWithItsArgumentParsed) {
  auto& target = scene->create("Target", nullptr);
  auto& probe = target.add<Probe>();
  auto& canvas = scene->create("Canvas", nullptr);
  auto& button = scene->create("Btn", &canvas).add<vel::Button>();
  button.targets = {&target, &target, &target, &target, &target};
  button.components = {"Probe", "Probe", "Probe", "Probe", "Probe"};
  button.operations = {"Ping", "TakeInt", "TakeFloat", "TakeString", "TakeBool"};
  button.arguments = {"", "3", "2.5", "hello world", "true"};
  start();

  EXPECT_TRUE(button.click());
  EXPECT_EQ(probe.calls,
            (std::vector<std::string>{"Ping", "TakeInt", "TakeFloat", "TakeString", "TakeBool"}));
  EXPECT_EQ(probe.lastInt, 3);
  EXPECT_FLOAT_EQ(probe.lastFloat, 2.5f);
  EXPECT_EQ(probe.lastString, "hello world");
  EXPECT_TRUE(probe.lastBool);
}

TEST_F(ComponentsTest, ButtonWarnsOncePerBrokenBindingAndRunsTheRest) {
  auto& target = scene->create("Target", nullptr);
  auto& probe = target.add<Probe>();
  auto& canvas = scene->create("Canvas", nullptr);
  auto& button = scene->create("Btn", &canvas).add<vel::Button>();
  // 0: no target; 1: no such component; 2: no such operation; 3: fine;
  // 4: the parallel arrays end early (no component named).
  button.targets = {nullptr, &target, &target, &target, &target};
  button.components = {"Probe", "Nope", "Probe", "Probe"};
  button.operations = {"Ping", "Ping", "Missing", "Ping"};
  start();

  EXPECT_TRUE(button.click());
  EXPECT_EQ(probe.calls, std::vector<std::string>{"Ping"});
  for (int i : {0, 1, 2, 4})
    EXPECT_EQ(linesWith({"/Canvas/Btn", "binding " + std::to_string(i)}), 1u) << i;
  EXPECT_EQ(linesWith({"/Canvas/Btn", "binding 3"}), 0u);
}

TEST(ButtonTest, RefusesClicksUnlessShownEnabledAndInteractable) {
  struct Case {
    const char* what;
    bool interactable, enabled, shown, parentShown;
  };
  for (const Case& c :
       {Case{"not interactable", false, true, true, true},
        Case{"disabled", true, false, true, true}, Case{"hidden", true, true, false, true},
        Case{"parent hidden", true, true, true, false}}) {
    vel::Engine e{vel::EngineConfig{}};
    e.registry().add<Probe>();
    auto s = e.newScene("T");
    auto& target = s->create("Target", nullptr);
    auto& probe = target.add<Probe>();
    auto& canvas = s->create("Canvas", nullptr);
    auto& btnObject = s->create("Btn", &canvas);
    auto& button = btnObject.add<vel::Button>();
    button.targets = {&target};
    button.components = {"Probe"};
    button.operations = {"Ping"};
    button.interactable = c.interactable;
    e.startScene(std::move(s));
    button.setEnabled(c.enabled);
    btnObject.setActive(c.shown);
    canvas.setActive(c.parentShown);

    EXPECT_FALSE(button.click()) << c.what;
    EXPECT_TRUE(probe.calls.empty()) << c.what;
  }
}

TEST_F(ComponentsTest, AnimationEventsCallTheOnceOperationAtItsTimeAfterEachActivation) {
  auto& o = scene->create("Intro", nullptr);
  o.add<vel::Animator>();  // first component, without the operation: the probe is found
  auto& probe = o.add<Probe>();
  auto& events = o.add<vel::AnimationEvents>();
  events.onceOperation = "Ping";
  events.onceTime = 0.5f;
  start();

  engine.runFrames(29);  // 29/60 s
  EXPECT_TRUE(probe.calls.empty());
  engine.frame();  // 0.5 s
  EXPECT_EQ(probe.calls.size(), 1u);
  engine.runFrames(120);
  EXPECT_EQ(probe.calls.size(), 1u);

  // Showing the object again plays the animation from its start.
  o.setActive(false);
  o.setActive(true);
  engine.runFrames(40);
  EXPECT_EQ(probe.calls.size(), 2u);
}

TEST_F(ComponentsTest, AnimationEventsRepeatWhileTheFlagHoldsAndRestartTheCountAfterIt) {
  auto& o = scene->create("Bear", nullptr);
  auto& animator = o.add<vel::Animator>();
  auto& probe = o.add<Probe>();
  auto& events = o.add<vel::AnimationEvents>();
  events.whileFlag = "Fighting";
  events.repeatOperation = "Ping";
  events.repeatPeriod = 0.5f;
  start();

  engine.runFrames(60);  // flag off: nothing
  EXPECT_TRUE(probe.calls.empty());

  animator.setBool("Fighting", true);
  engine.runFrames(105);  // 3.5 periods
  EXPECT_EQ(probe.calls.size(), 3u);
  animator.setBool("Fighting", false);
  engine.runFrames(60);
  EXPECT_EQ(probe.calls.size(), 3u);

  // The half period left over before the flag dropped does not carry over.
  // The first frame that sees the flag is the moment it turned true.
  animator.setBool("Fighting", true);
  engine.runFrames(30);
  EXPECT_EQ(probe.calls.size(), 3u);
  engine.runFrames(1);
  EXPECT_EQ(probe.calls.size(), 4u);

  // A flag named anew by a field written by name counts from the next frame.
  const vel::FieldInfo* flag = events.classBinding().field("whileFlag");
  ASSERT_NE(flag, nullptr);
  ASSERT_TRUE(vel::writeField(events, *flag, 0, vel::Value{std::string("Rest")}));
  engine.runFrames(60);  // "Rest" never set: nothing, though "Fighting" holds
  EXPECT_EQ(probe.calls.size(), 4u);
  animator.setBool("Rest", true);
  engine.runFrames(31);
  EXPECT_EQ(probe.calls.size(), 5u);
}

TEST_F(ComponentsTest, AnimationEventsKeepATinyPeriodFromCallingWithoutEnd) {
  auto& o = scene->create("Blur", nullptr);
  auto& animator = o.add<vel::Animator>();
  auto& probe = o.add<Probe>();
  auto& events = o.add<vel::AnimationEvents>();
  events.whileFlag = "Fighting";
  events.repeatOperation = "Ping";
  events.repeatPeriod = 1e-6f;  // scene data gone wrong
  start();
  animator.setBool("Fighting", true);
  engine.runFrames(61);  // one frame to see the flag, then 1 s at the shortest period, 1 ms
  EXPECT_GE(probe.calls.size(), 990u);
  EXPECT_LE(probe.calls.size(), 1000u);
  EXPECT_TRUE(engine.logRecord().contains(
      "AnimationEvents on /Blur: repeatPeriod 1E-06 is below the shortest period, 0.001 s; it "
      "repeats at that"));
}

TEST_F(ComponentsTest, AnimationEventsStopWhenTheirOperationHidesTheObjectAndWarnOnUnknownNames) {
  auto& fighter = scene->create("Fighter", nullptr);
  auto& animator = fighter.add<vel::Animator>();
  auto& probe = fighter.add<Probe>();
  auto& events = fighter.add<vel::AnimationEvents>();
  events.whileFlag = "Fighting";
  events.repeatOperation = "HideSelf";
  events.repeatPeriod = 0.1f;

  auto& lost = scene->create("Lost", nullptr);
  auto& lostEvents = lost.add<vel::AnimationEvents>();
  lostEvents.onceOperation = "Nowhere";
  start();

  animator.setBool("Fighting", true);
  engine.frame();
  engine.setStep(1.0);  // ten periods in one frame, but the first call hides the object
  engine.frame();
  EXPECT_EQ(probe.calls, std::vector<std::string>{"HideSelf"});
  EXPECT_EQ(linesWith({"/Lost", "Nowhere"}), 1u);
}

TEST(ImageTest, FillIsClampedToZeroToOne) {
  struct Case {
    float given, shown;
  };
  for (const Case& c :
       {Case{-0.5f, 0}, Case{0, 0}, Case{0.25f, 0.25f}, Case{1, 1}, Case{1.7f, 1}}) {
    vel::Image image;
    image.setFill(c.given);
    EXPECT_FLOAT_EQ(image.fillAmount, c.shown) << c.given;
    image.fillAmount = c.given;  // as scene data or a growing bar writes it
    EXPECT_FLOAT_EQ(image.fill(), c.shown) << c.given;
  }
}

TEST(InputFieldTest, TypingIsCutToTheLimitInCharactersNotBytes) {
  struct Case {
    std::int32_t limit;
    std::string typed, kept;
  };
  for (const Case& c : {Case{0, "unlimited name", "unlimited name"}, Case{3, "abcdef", "abc"},
                        Case{3, "ab", "ab"}, Case{2, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t"},
                        Case{1,
                             "\xE2\x82\xAC"
                             "1",
                             "\xE2\x82\xAC"}}) {
    vel::InputField field;
    field.characterLimit = c.limit;
    field.type(c.typed);
    EXPECT_EQ(field.text, c.kept) << c.limit << " " << c.typed;
  }
}

TEST(CameraTest, LayerCullDistancesFallBackToTheFarClipPlane) {
  vel::Camera camera;
  camera.farClip = 500;
  camera.layerCullDistances = {10, 20};  // scene data of the wrong length
  camera.setLayerCullDistances({0, 0, 0, 0, 0, 0, 50, 300, 900});
  ASSERT_EQ(camera.layerCullDistances.size(), 32u);
  EXPECT_FLOAT_EQ(camera.drawDistance(6), 50);
  EXPECT_FLOAT_EQ(camera.drawDistance(7), 300);
  EXPECT_FLOAT_EQ(camera.drawDistance(8), 500);  // beyond the far plane
  for (int layer : {0, 9, 31, -1, 32}) EXPECT_FLOAT_EQ(camera.drawDistance(layer), 500) << layer;
}

TEST_F(ComponentsTest, NonLoopingClipStopsAfterItsLengthInScaledTime) {
  auto& o = scene->create("Sound", nullptr);
  auto& once = o.add<vel::AudioSource>();
  once.clipLength = 1;
  once.playOnActivate = true;
  auto& looping = o.add<vel::AudioSource>();
  looping.clipLength = 1;
  looping.loop = true;
  start();
  looping.play();
  EXPECT_TRUE(once.isPlaying());

  engine.runFrames(30);
  engine.setTimeScale(0);  // paused games hold the clip
  engine.runFrames(100);
  EXPECT_TRUE(once.isPlaying());
  engine.setTimeScale(1);
  engine.runFrames(31);
  EXPECT_EQ(once.state(), vel::AudioSource::State::Stopped);
  EXPECT_TRUE(looping.isPlaying());

  once.play();
  once.pause();
  EXPECT_EQ(once.state(), vel::AudioSource::State::Paused);
  EXPECT_EQ(once.playCount(), 2);
}

TEST_F(ComponentsTest, MeshRendererSetsTheMainTextureOffsetAndWarnsOnOtherProperties) {
  auto& renderer = scene->create("Water", nullptr).add<vel::MeshRenderer>();
  start();
  renderer.setTextureOffset("_MainTex", {-0.25f, 0.5f});
  EXPECT_EQ(renderer.textureOffset, (vel::Vec3{-0.25f, 0.5f, 0}));
  renderer.setTextureOffset("_BumpMap", {9, 9});
  EXPECT_EQ(renderer.textureOffset, (vel::Vec3{-0.25f, 0.5f, 0}));
  EXPECT_EQ(linesWith({"/Water", "_BumpMap"}), 1u);
}

TEST_F(ComponentsTest, OrbitCameraSitsBehindItsTargetAndLooksAtIt) {
  auto& target = scene->create("Tiger", nullptr);
  target.setPosition({10, 1, 5});  // on a rock: level with it the view is above the ground
  auto& camObject = scene->create("Cam", nullptr);
  auto& orbit = camObject.add<vel::OrbitCamera>();
  orbit.target = &target;
  orbit.distance = 6;
  start();

  struct Case {
    float yaw, pitch, height;
    vel::Vec3 at;
  };
  const float s30 = 6 * 0.5f, c30 = 6 * std::sqrt(3.0f) / 2;
  for (const Case& c :
       {Case{0, 0, 0, {10, 1, -1}}, Case{90, 0, 0, {4, 1, 5}},
        Case{0, 30, 0, {10, s30 + 1, 5 - c30}}, Case{0, 30, 1.5f, {10, s30 + 2.5f, 5 - c30}}}) {
    orbit.horizontalAxis = c.yaw;
    orbit.verticalAxis = c.pitch;
    orbit.height = c.height;
    engine.frame();
    vel::Vec3 p = camObject.position();
    EXPECT_NEAR(p.x, c.at.x, 1e-4) << c.yaw << "/" << c.pitch;
    EXPECT_NEAR(p.y, c.at.y, 1e-4) << c.yaw << "/" << c.pitch;
    EXPECT_NEAR(p.z, c.at.z, 1e-4) << c.yaw << "/" << c.pitch;
    // It looks at the point `height` above the target.
    vel::Vec3 toFocus = (target.position() + vel::Vec3{0, c.height, 0} - p).normalized();
    EXPECT_NEAR(camObject.forward().dot(toFocus), 1, 1e-4);
  }
}

// Between the animal and the view: a trunk of the land, one of the scene's trees, the ground.
// The view stops short of each by its clearance and never ends inside one or under the ground.
TEST_F(ComponentsTest, OrbitCameraStopsShortOfTreesAndRocksAndStaysAboveTheGround) {
  auto& target = scene->create("Tiger", nullptr);
  auto& camObject = scene->create("Cam", nullptr);
  auto& orbit = camObject.add<vel::OrbitCamera>();
  orbit.target = &target;
  orbit.distance = 6;
  orbit.height = 1;
  orbit.verticalAxis = 0;
  orbit.obstacleLayer = 8;
  auto& tree = scene->create("Tree", nullptr);
  tree.setLayer(8);
  tree.setPosition({20, 4, -3});
  tree.setLocalScale({1, 8, 1});
  tree.add<vel::MeshRenderer>();
  auto& bush = scene->create("Bush", nullptr);  // drawn, but on another layer: not in the way
  bush.setPosition({40, 0.5f, -3});
  bush.setLocalScale({2, 1, 2});
  bush.add<vel::MeshRenderer>();
  // A trunk, a low rock and a crown from 2 up to 8 (radius, top, bottom).
  engine.viewObstacles().setUprights(
      {{0, -3, 0.5f, 8, 0}, {-20, -3, 1.5f, 1, 0}, {80, -3, 1.5f, 8, 2}});
  start();

  struct Case {
    const char* what;
    vel::Vec3 at;
    float pitch, z;  // the camera's z after the cast
  };
  const float r = orbit.clearance;
  // Rising at 30 degrees from 1 up, the ball meets the crown's underside (2 - r) 0.7 up.
  const float underCrown = -0.7f / std::tan(30 / 57.29578f);
  for (const Case& c : {Case{"a trunk of the land", {0, 0, 0}, 0, -3 + 0.5f + r},
                        Case{"under a crown, level", {80, 0, 0}, 0, -6},
                        Case{"into a crown, rising", {80, 0, 0}, 30, underCrown},
                        Case{"standing under a crown", {80, 0, -3}, 30, -3 + underCrown},
                        Case{"a tree of the scene", {20, 0, 0}, 0, -3 + 0.5f + r},
                        Case{"another layer's bush", {40, 0, 0}, 0, -6},
                        Case{"over a low rock", {-20, 0, 0}, 30, -6 * std::sqrt(3.0f) / 2},
                        Case{"in open land", {60, 0, 0}, 0, -6}}) {
    target.setPosition(c.at);
    orbit.verticalAxis = c.pitch;
    engine.runFrames(30);  // in at once, back out over half a second
    EXPECT_NEAR(camObject.position().z, c.z, 1e-3f) << c.what;
    EXPECT_NEAR(camObject.position().x, c.at.x, 1e-3f) << c.what;
  }

  // Walking out from behind a trunk, the view goes back out over half a second, not at once.
  target.setPosition({0, 0, 0});
  engine.runFrames(30);
  auto away = [&] {
    const vel::Vec3 d = camObject.position() - target.position();
    return std::hypot(d.x, d.z);
  };
  EXPECT_NEAR(away(), 3 - 0.5f - r, 1e-3f);
  target.setPosition({3, 0, 0});  // a step aside (the view trails it): the trunk is out of the way
  engine.frame();
  EXPECT_NEAR(away(), 3 - 0.5f - r + 6 * 2 / 60.0f, 1e-3f);
  engine.runFrames(30);
  EXPECT_NEAR(away(), 6, 1e-3f);

  // Looking up from below, the view would end under the ground: it stays above it, on hills
  // too.
  target.setPosition({60, 0, 0});
  orbit.verticalAxis = -40;
  engine.frame();
  EXPECT_NEAR(camObject.position().y, r, 1e-4f);
  engine.viewObstacles().setGround([](float, float z) { return z < 0 ? 2.0f : 0.0f; });
  engine.frame();
  EXPECT_NEAR(camObject.position().y, 2 + r, 1e-4f);
}

// The view eases in behind a moving animal; running toward the view backs it up instead of
// swinging it round; a look around holds for `lookHold`, then eases back.
TEST_F(ComponentsTest, OrbitCameraEasesBehindItsTargetAndBackAfterALook) {
  auto& target = scene->create("Tiger", nullptr);
  auto& camObject = scene->create("Cam", nullptr);
  auto& orbit = camObject.add<vel::OrbitCamera>();
  orbit.target = &target;
  start();
  auto walk = [&](vel::Vec3 step, int frames) {
    for (int i = 0; i < frames; ++i) {
      target.setPosition(target.position() + step);
      engine.frame();
    }
  };

  target.setRotation(vel::Quat::fromEuler({0, 90, 0}));  // faces +x, the view looks along +z
  engine.frame();
  EXPECT_FLOAT_EQ(orbit.horizontalAxis, 0);  // standing: the view stays
  walk({0.08f, 0, 0}, 60);                   // 1 s at 4.8 units a second
  EXPECT_NEAR(orbit.horizontalAxis, 44, 3);  // sin(yaw) = tanh(trail x speed / reach x t)
  walk({0.08f, 0, 0}, 360);
  EXPECT_NEAR(orbit.horizontalAxis, 90, 1);

  // Toward the view, as the move input "back" steers it: the view does not swing round.
  const float behind = orbit.horizontalAxis;
  for (int i = 0; i < 60; ++i) {
    const vel::Quat toward = vel::Quat::fromEuler({0, orbit.horizontalAxis + 180, 0});
    target.setRotation(toward);
    walk(toward.forward() * 0.08f, 1);
  }
  EXPECT_NEAR(orbit.horizontalAxis, behind, 1e-3f);

  target.setRotation(vel::Quat::fromEuler({0, 90, 0}));
  orbit.orbit(120, 30);  // the mouse: now it looks from the side, further down
  const float looked = orbit.horizontalAxis;
  EXPECT_NEAR(looked, behind + 120, 1e-3f);
  EXPECT_NEAR(orbit.verticalAxis, 50, 1e-3f);
  for (int i = 0; i < 80; ++i) engine.frame();  // 1.33 s of the 1.5 s hold
  EXPECT_FLOAT_EQ(orbit.horizontalAxis, looked);
  for (int i = 0; i < 240; ++i) engine.frame();  // then back, standing still
  EXPECT_NEAR(orbit.horizontalAxis, 90, 1);
  EXPECT_NEAR(orbit.verticalAxis, 20, 0.1f);
  orbit.orbit(0, 90);  // the pitch stays between 5 and 70
  EXPECT_FLOAT_EQ(orbit.verticalAxis, 70);
}

}  // namespace

namespace {

// A flag set through its slot reads the same by name, keeps one entry per name, and follows
// the animator it is set on (a second animator gets its own slot).
TEST(AnimatorFlagTest, SetsBySlotWhatReadsByNameOnEachAnimator) {
  vel::Animator first, second;
  first.setBool("Dead", true);  // a flag set by name before the slot is known
  vel::AnimatorFlag moving("Moving"), dead("Dead");

  moving.set(&first, true);
  dead.set(&first, false);
  moving.set(&first, true);  // the value it holds: no change
  EXPECT_TRUE(first.getBool("Moving"));
  EXPECT_FALSE(first.getBool("Dead"));
  ASSERT_EQ(first.flags().size(), 2u);
  EXPECT_EQ(first.flags()[0].first, "Dead");

  moving.set(&second, false);
  moving.set(&first, false);
  EXPECT_FALSE(first.getBool("Moving"));
  EXPECT_EQ(second.flags().size(), 1u);
  moving.set(nullptr, true);  // no animator: nothing happens

  first.setBoolAt(99, true);  // a slot out of range is ignored
  EXPECT_EQ(first.flags().size(), 2u);

  // A read through a slot finds the flag once and keeps reading it; a flag not yet set is
  // found once it is.
  vel::Animator::FlagSlot deadSlot, idle;
  EXPECT_TRUE(first.getBool("Dead", deadSlot) == first.getBool("Dead"));
  first.setBool("Dead", !first.getBool("Dead"));
  EXPECT_TRUE(first.getBool("Dead", deadSlot) == first.getBool("Dead"));
  EXPECT_FALSE(first.getBool("Idle", idle));  // never set
  EXPECT_FALSE(first.getBool("Idle", idle));
  first.setBool("Idle", true);
  EXPECT_TRUE(first.getBool("Idle", idle));
  idle.reset();  // read on another animator now
  EXPECT_FALSE(second.getBool("Idle", idle));
}

// Setting through a slot adds a new flag where setting by name would, finds an existing one,
// and shares the slot with reads: the same flag whichever way it was found first.
TEST(AnimatorFlagTest, SetsThroughAFlagSlotAsByName) {
  vel::Animator a;
  a.setBool("Dead", true);
  vel::Animator::FlagSlot moving, dead, idle;
  a.setBool("Moving", true, moving);  // new: after "Dead", as setBool("Moving") would add it
  a.setBool("Dead", false, dead);     // existing: found by name once
  a.setBool("Dead", true, dead);      // then by its slot
  ASSERT_EQ(a.flags().size(), 2u);
  EXPECT_EQ(a.flags()[0].first, "Dead");
  EXPECT_EQ(a.flags()[1].first, "Moving");
  EXPECT_TRUE(a.getBool("Dead"));
  EXPECT_TRUE(a.getBool("Moving"));

  EXPECT_FALSE(a.getBool("Idle", idle));  // a vain read, then a set through the same slot
  a.setBool("Idle", true, idle);
  EXPECT_TRUE(a.getBool("Idle"));
  EXPECT_TRUE(a.getBool("Idle", idle));
  a.setBool("Moving", false, moving);
  EXPECT_FALSE(a.getBool("Moving"));
  EXPECT_EQ(a.flags().size(), 3u);
}

// The count of flag changes moves exactly when a flag of any animator takes a new value, by
// whichever way it is set and wherever its value is kept (the first eight flags and the rest).
TEST(AnimatorFlagTest, CountsEveryChangeOfAFlagAndNothingElse) {
  vel::Animator a, b;
  for (int i = 0; i < 10; ++i)
    a.setBool("Flag" + std::to_string(i), false);  // eight inline, two apart
  std::uint64_t before = vel::Animator::flagChanges();
  const auto changes = [&] {
    const std::uint64_t n = vel::Animator::flagChanges() - before;
    before = vel::Animator::flagChanges();
    return n;
  };
  vel::Animator::FlagSlot ninth;
  a.setBool("Flag9", true, ninth);  // kept apart from the first eight
  EXPECT_EQ(changes(), 1u);
  a.setBool("Flag9", true, ninth);
  a.setBoolAt(1, false);
  a.setBool("Flag2", false);
  b.setBool("New", false);  // added with the value an unset flag reads
  EXPECT_EQ(changes(), 0u);
  a.setBoolAt(1, true);
  b.setBool("New", true);
  a.setBool("Flag9", false, ninth);
  EXPECT_EQ(changes(), 3u);
  EXPECT_TRUE(a.getBool("Flag1"));
  EXPECT_FALSE(a.getBool("Flag9"));
}

}  // namespace

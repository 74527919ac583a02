// The camera and scene utilities, each in a small scene built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/levels/again_active_script.h"
#include "game/levels/camera_move.h"
#include "game/levels/destroy_script.h"
#include "game/levels/disabled_particals.h"
#include "game/levels/enabled_skill_again_script.h"
#include "game/levels/end_script.h"
#include "game/levels/jhdja.h"
#include "game/levels/texture_change_script.h"
#include "game/levels/textureoffset.h"
#include "game/levels/water_handler_script.h"
#include "game/play/gameplay_handler_script.h"
#include "game/register_game_components.h"
#include "platform/components/animal_controller.h"
#include "platform/components/audio_source.h"
#include "platform/components/box_collider.h"
#include "platform/components/button.h"
#include "platform/components/image.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/skinned_mesh_renderer.h"
#include "platform/object.h"
#include "platform/time.h"
#include "tests/support/game_fixture.h"

namespace {

// Each test fills "Tiger Scene" with the few objects it needs, sets their fields, and only then
// calls start(). Tests that loop over cases assign a new scene to `scene` in each pass, so objects
// of one case cannot act in the next.
class SceneUtilitiesTest : public vel::test::SceneFixture {
 protected:
  SceneUtilitiesTest() : SceneFixture("Tiger Scene") {}
};

TEST_F(SceneUtilitiesTest, FreeCameraStaysWithoutInputAndTurnsAndFliesWithIt) {
  vel::GameObject& cam = object("FreeCamera");
  cam.setPosition({1, 2, 3});
  auto& move = cam.add<CameraMove>();
  start();
  runSeconds(1);
  EXPECT_EQ(cam.position(), (vel::Vec3{1, 2, 3}));
  EXPECT_EQ(cam.localRotation(), vel::Quat::identity());

  // The mouse axes turn it by rSpeed degrees per unit, per frame, unclamped: 40 frames of
  // full "Mouse Y" make 120 degrees, past straight up.
  engine.inputState().setAxis("Mouse Y", 1);
  // The turn is counted per frame, so 40 frames at 3 degrees give 120 whatever the frame time is.
  engine.runFrames(40);
  engine.inputState().setAxis("Mouse Y", 0);
  EXPECT_FLOAT_EQ(move.Y, 120);
  EXPECT_NEAR(cam.forward().y, std::sin(120 * 3.14159265f / 180), 1e-4f);
  // The height alone cannot tell 120 degrees from 60, since both have a sine of about 0.866. The
  // sign of z settles it: the cosine of 120 degrees is -0.5, so the camera has really passed the
  // vertical.
  EXPECT_LT(cam.forward().z, 0);  // now facing backwards, upside down

  // "Vertical" flies along the facing at mSpeed per second.
  move.Y = 0;
  // Y and X are the angles the component accumulates, so writing them sets the facing directly.
  // The single frame that follows lets the component turn them into a rotation before the start
  // position is taken.
  move.X = 90;
  engine.runFrames(1);
  const vel::Vec3 before = cam.position();
  engine.inputState().setAxis("Vertical", 1);
  runSeconds(0.5);
  const vel::Vec3 flown = cam.position() - before;
  // Half a second at full axis covers 10 units, which is a speed of 20 per second. The dot product
  // then shows that the flight follows the new facing and not a world axis.
  EXPECT_NEAR(flown.length(), 10, 1e-3f);
  EXPECT_NEAR(flown.normalized().dot(cam.forward()), 1, 1e-4f);
}

TEST_F(SceneUtilitiesTest, SkillButtonCoolsDownForTwentySecondsHeldByPause) {
  vel::GameObject& b = object("Skill1");
  auto& button = b.add<vel::Button>();
  auto& image = b.add<vel::Image>();
  auto& cool = b.add<EnabledSkillAgainScript>();
  start();
  engine.runFrames(1);

  cool.DisabledBtn();
  EXPECT_TRUE(cool.isstart);
  EXPECT_FALSE(button.interactable);
  EXPECT_FALSE(button.click());  // a press during the cool-down is impossible
  EXPECT_FLOAT_EQ(image.fill(), 0);
  // The refill takes 20 s, or 1200 frames at 60 per second, so 10 s bring the fill to exactly
  // half.
  runSeconds(10);
  EXPECT_NEAR(image.fill(), 0.5f, 1e-4f);

  // Frames still run at time scale 0, and these 30 s are longer than the whole cool-down. A refill
  // counting unscaled time would therefore be finished here instead of standing at one half.
  engine.setTimeScale(0);
  runSeconds(30);
  EXPECT_NEAR(image.fill(), 0.5f, 1e-4f);
  engine.setTimeScale(1);

  // 600 frames were counted before the pause, so these make 1199 and the button must still be
  // locked. The paused frames do not add to the count.
  engine.runFrames(599);
  EXPECT_FALSE(button.interactable);
  engine.runFrames(1);  // the 1200th frame of the refill: full, released in that frame
  EXPECT_FLOAT_EQ(image.fill(), 1);
  EXPECT_TRUE(button.interactable);
  EXPECT_FALSE(cool.isstart);
}

TEST_F(SceneUtilitiesTest, PickupReappearsOnceAfterFifteenToNineteenSeconds) {
  // Over several seeds every delay is a whole number of seconds in 15..19.
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    scene = engine.newScene("Tiger Scene");
    // The seed is set before start(), so that the delay is drawn from it and a failing seed can be
    // repeated from the message.
    engine.seed(seed);
    vel::GameObject& patch = object("Patch");
    vel::GameObject& herbs = object("Herbs", &patch);
    herbs.setActive(false);
    auto& again = patch.add<AgainActiveScript>();
    start();
    int appearedAt = 0;
    // The herbs are looked at once per second, so appearedAt is the delay rounded up to that step.
    // If they never show within 20 s it stays 0, and the lower bound below fails.
    for (int s = 1; s <= 20 && appearedAt == 0; ++s) {
      runSeconds(1);
      if (herbs.activeSelf()) appearedAt = s;
    }
    EXPECT_GE(appearedAt, 15) << "seed " << seed;
    EXPECT_LE(appearedAt, 19) << "seed " << seed;
    EXPECT_FALSE(again.enabled());
    // Hidden again, it stays hidden: the component is spent until something enables it.
    herbs.setActive(false);
    // Switching the parent off and on would restart a component that was still enabled. The
    // following 20 s exceed the longest delay of 19, so a second appearance would be seen.
    patch.setActive(false);
    patch.setActive(true);
    runSeconds(20);
    EXPECT_FALSE(herbs.activeSelf());
  }
}

TEST_F(SceneUtilitiesTest, EffectsHideAfterTwoSecondsAndNoticesAreDestroyedAfterOne) {
  vel::GameObject& effect = object("Effect");
  // The effect is inactive during start(), so its two seconds run from the activation below, while
  // the notice counts from the start. Both happen at the same moment here, which lets one timeline
  // check both: 0.9 s, 1.9 s and 2.1 s.
  effect.setActive(false);
  effect.add<DisabledParticals>();
  vel::GameObject& notice = object("Notice");
  notice.add<DestroyScript>();
  start();
  effect.setActive(true);
  runSeconds(0.9);
  EXPECT_FALSE(notice.destroyed());
  runSeconds(1.0);  // the notice (removed now, so only looked up by path) is gone
  EXPECT_EQ(engine.scene()->findPath("/Notice"), nullptr);
  EXPECT_TRUE(effect.activeSelf());
  runSeconds(0.2);
  EXPECT_FALSE(effect.activeSelf());
}

TEST_F(SceneUtilitiesTest, SkinFollowsTheSelectedAnimalAndAShortListIsNoFault) {
  struct Case {
    const char* what;
    // A positive number is stored as it is, and a negative one stands for a key that exists with
    // the value 0. That case differs from an absent key, which falls back to the first entry.
    int selected;  // 0: "SelectedBus" absent
    std::size_t entries;
    const char* expected;
  };
  const Case cases[] = {
      {"absent selection uses entry 0", 0, 5, "skin1"},
      {"animal 4 uses entry 3", 4, 5, "skin4"},
      {"a list shorter than the animal number leaves the material", 5, 3, "plain"},
      {"a stored 0 leaves the material", -1, 5, "plain"},
  };
  for (const Case& c : cases) {
    scene = engine.newScene("Tiger Scene");
    // The profile store outlives the scene, so the selection of the previous row would otherwise
    // still be there in a row that needs the key absent.
    engine.profileStore().deleteKey("SelectedBus");
    if (c.selected > 0) engine.profileStore().setInt("SelectedBus", c.selected);
    if (c.selected < 0) engine.profileStore().setInt("SelectedBus", 0);
    vel::GameObject& model = object("Model");
    auto& skinned = model.add<vel::SkinnedMeshRenderer>();
    skinned.material = "plain";
    auto& skin = model.add<TextureChangeScript>();
    // Entry i - 1 is named "skin" plus i, so the expected name carries the animal number: animal 4
    // reads index 3, which is "skin4".
    for (std::size_t i = 1; i <= c.entries; ++i) skin.mat.push_back("skin" + std::to_string(i));
    engine.logRecord().clear();
    start();
    EXPECT_EQ(skinned.material, c.expected) << c.what;
    // The log was cleared for this row, so the message must appear exactly when the material was
    // left alone, and must be absent when a skin was applied.
    EXPECT_EQ(logged("no entry of mat") > 0, std::string(c.expected) == "plain") << c.what;
  }

  // A plain mesh takes the skin too.
  scene = engine.newScene("Tiger Scene");
  engine.profileStore().setInt("SelectedBus", 2);
  vel::GameObject& body = object("Body");
  auto& mesh = body.add<vel::MeshRenderer>();
  body.add<TextureChangeScript>().mat = {"a", "b"};
  start();
  EXPECT_EQ(mesh.material, "b");
}

TEST_F(SceneUtilitiesTest, WaterScrollsWithScaledTimeAndItsEventIsRaisedAfterEveryFrame) {
  vel::GameObject& water = object("Water");
  auto& rend = water.add<vel::MeshRenderer>();
  auto& scroll = water.add<textureoffset>();
  // At 0.5 per second, two seconds move the offset by 1.0, and the scroll runs towards negative x,
  // hence -1.0 below.
  scroll.scrollSpeed = 0.5f;
  water.add<WaterHandlerScript>();
  struct Listener {
    std::string* trace;
    char id;
    void call() { trace->push_back(id); }
  };
  std::string trace;
  Listener a{&trace, 'a'}, b{&trace, 'b'};
  // The delegates are kept in variables because unsubscribe() has to be given the same binding
  // that was subscribed.
  const auto da = vel::Delegate::bind<&Listener::call>(&a);
  const auto db = vel::Delegate::bind<&Listener::call>(&b);
  // Water is a static member, so listeners subscribe to the class and need no reference to the
  // component in the scene.
  WaterHandlerScript::Water.subscribe(da);
  WaterHandlerScript::Water.subscribe(db);
  start();
  runSeconds(2);
  EXPECT_NEAR(rend.textureOffset.x, -1.0f, 1e-3f);
  // Two seconds are 120 frames, and two listeners are called once in each, which gives 240
  // letters. Their alternation shows that listeners are called in the order they subscribed.
  EXPECT_EQ(trace.size(), 240u);
  EXPECT_EQ(trace.substr(0, 4), "abab");
  WaterHandlerScript::Water.unsubscribe(da);
  trace.clear();
  engine.runFrames(3);
  EXPECT_EQ(trace, "bbb");
}

TEST_F(SceneUtilitiesTest, CountdownPlaysEachOfItsSounds) {
  vel::GameObject& countdown = object("Countdown");
  auto& cd = countdown.add<jhdja>();
  vel::AudioSource* sources[4];
  for (int i = 0; i < 4; ++i) {
    sources[i] = &object("Beep" + std::to_string(i), &countdown).add<vel::AudioSource>();
    sources[i]->clipLength = 5;
  }
  cd.three = sources[0];
  cd.two = sources[1];
  cd.one = sources[2];
  start();
  // The second sound is played first, so that the check on sources[0] can show that one call
  // starts only its own source.
  cd.Two();
  EXPECT_TRUE(sources[1]->isPlaying());
  EXPECT_FALSE(sources[0]->isPlaying());
  cd.Three();
  cd.One();
  EXPECT_TRUE(sources[0]->isPlaying() && sources[2]->isPlaying());
  cd.sStart();  // no source set: a warning, nothing else
  EXPECT_TRUE(logged("start is not set"));
}

// --- The race's finish line ---

class RaceTest : public SceneUtilitiesTest {
 protected:
  void build() {
    auto& lc = object("Level Controller").add<GameplayHandlerScript>();
    // The controller is disabled so that its own level logic stays out of the test. Calls
    // requested on it by the finish line still arrive, which is how the dialogs open later.
    lc.setEnabled(false);
    gh = &lc;
    player = &object("Player");
    // The tags tell the finish line who has arrived: "Animal" is the player and "Tiger2" the
    // rival.
    player->setTag("Animal");
    controller = &player->add<vel::AnimalController>();
    player->add<vel::BoxCollider>();
    gh->Player = player;
    gh->FailSplash = &object("FailSplash");
    gh->FailSplash->setActive(false);
    gh->GameplayButtons = &object("GameplayButtons");
    gh->CompleteDialog = &object("CompleteDialog");
    gh->CompleteDialog->setActive(false);
    gh->FailDialog = &object("FailDialog");
    gh->FailDialog->setActive(false);
    rival = &object("Rival");
    rival->setTag("Tiger2");
    rival->add<vel::BoxCollider>();
    finish = &object("FinishLine");
    finish->add<vel::BoxCollider>().setTrigger(true);
    finish->add<EndScript>().Game = gh;
    start();
  }
  // Hands the trigger event straight to the finish line, without moving anything or waiting for
  // physics. `who` must have a BoxCollider, because the pointer is dereferenced unchecked.
  void arrive(vel::GameObject& who) {
    engine.deliverTriggerEnter(*finish, *who.get<vel::BoxCollider>());
  }

  GameplayHandlerScript* gh = nullptr;
  vel::GameObject* player = nullptr;
  vel::AnimalController* controller = nullptr;
  vel::GameObject* rival = nullptr;
  vel::GameObject* finish = nullptr;
};

TEST_F(RaceTest, TheRivalFirstFailsTheLevelAndTheCubCannotTurnItIntoAWin) {
  build();
  arrive(*rival);
  EXPECT_TRUE(gh->FailSplash->activeSelf());
  EXPECT_FALSE(finish->activeSelf());
  EXPECT_EQ(gh->pendingCalls("GameFail"), 1);
  // The line is closed: a later arrival of the cub does nothing.
  arrive(*player);
  // A win switches the player's controller off, so finding it still enabled shows that the late
  // arrival did not start the winning path.
  EXPECT_TRUE(controller->enabled());
  // The failure dialog opens through the delayed GameFail, about 3 s after the rival arrived. By
  // then a wrongly accepted win would have opened its own dialog too, since that takes only about
  // 1 s.
  runSeconds(3.1);
  EXPECT_TRUE(gh->FailDialog->activeSelf());
  EXPECT_FALSE(gh->CompleteDialog->activeSelf());
}

TEST_F(RaceTest, TheCubFirstWinsAndTheRivalCannotTurnItIntoALoss) {
  build();
  arrive(*player);
  EXPECT_FALSE(controller->enabled());
  EXPECT_FALSE(gh->GameplayButtons->activeSelf());
  EXPECT_FALSE(finish->activeSelf());
  EXPECT_EQ(gh->pendingCalls("GameComplete"), 1);
  arrive(*rival);
  EXPECT_FALSE(gh->FailSplash->activeSelf());
  runSeconds(1.1);
  EXPECT_TRUE(gh->CompleteDialog->activeSelf());
  EXPECT_FALSE(gh->FailDialog->activeSelf());
}

}  // namespace

// Frames of play allocate nothing: real levels of the gameplay scene, played through the
// engine's own physics and input (the player walks up to the animals, gets bitten, attacks and
// kills), one level completed and one failed, with every allocation of every frame counted by
// the test binary's operator new. The first second after a load is not counted (the start
// hooks and the first lists reaching their sizes).
//
// Frames of play allocate nothing at all. The frames of a kill or of the level's end, and the
// 3 s after them (the removal of the dead animal, the completion's delayed calls), still make
// a few allocations each: a profile key written for the first time, the recording services'
// records, a sequence's coroutine frame (and a typed text's string), a static event's list
// copied on unsubscribing, the references of an object shown for the first time. Those are
// held to their current count so that it can only go down.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/register_game_components.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/game_fixture.h"

namespace {

class FrameAllocationTest : public vel::test::GameTest {
 protected:
  FrameAllocationTest() : engine(config()) {
    vel::registerEngineComponents(engine.registry());
    vel::registerGameComponents(engine.registry());
    engine.logRecord().disableSink();
    engine.setProfile(std::make_unique<vel::MemoryProfileStore>());
  }

  static vel::EngineConfig config() {
    vel::EngineConfig c;
    c.scenesDir = VELLICOR_SCENES_DIR;
    return c;
  }

  // Loads the gameplay scene at `level`, confirms the briefing and plays its first second
  // (not counted).
  void startLevel(int level) {
    keys::write(keys::Tutorial, 1);
    keys::write(keys::CurrentLevel, level);
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("Tiger Scene", error)) << error;
    controller = vel::scene::find<GameplayHandlerScript>();
    ASSERT_NE(controller, nullptr);
    controller->ObjectiveOkBtnClicked();
    ASSERT_TRUE(controller->isGameStart);
    engine.inputState().setKey("Attack", false);  // the device's keys are known from the start
    engine.runFrames(60);
    framesSinceEvent = 1000;
  }

  // One counted frame. A kill, the level's end, a sequence starting (a text that types itself)
  // or an object shown for the first time (its references noted) marks it and the next 3 s as
  // event frames.
  void frame() {
    const int kills = controller->currentKillCount;
    const bool playing = controller->isGameStart;
    const std::size_t sequences = engine.scheduler().sequenceCount();
    const std::size_t references = engine.references().noted();
    const std::uint64_t before = test_support::allocationCount();
    engine.frame();
    const std::uint64_t made = test_support::allocationCount() - before;
    ++frames;
    if (controller->currentKillCount != kills || controller->isGameStart != playing ||
        engine.scheduler().sequenceCount() > sequences || engine.references().noted() > references)
      framesSinceEvent = 0;
    const bool event = framesSinceEvent++ < 180;
    if (event) {
      eventAllocations += made;
    } else if (made != 0) {
      playAllocations += made;
      if (firstAllocatingFrame.empty())
        firstAllocatingFrame = "frame " + std::to_string(engine.frameCount()) + " of level " +
                               std::to_string(keys::read(keys::CurrentLevel));
    }
  }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) frame();
  }

  // The animals of the level being played (child 1 of the level object holds the targets).
  std::vector<vel::GameObject*> animals() const {
    std::vector<vel::GameObject*> out;
    vel::GameObject* targets = vel::childAt(controller->CL, {1});
    if (targets == nullptr) return out;
    for (vel::GameObject* t : targets->children())
      if (vel::GameObject* a = t->child(0); a != nullptr && a->activeInHierarchy())
        out.push_back(a);
    return out;
  }

  // Stands the player so that its bite (1.3 units ahead) covers the animal.
  void faceUp(vel::GameObject& animal) {
    vel::GameObject& player = *controller->Player;
    vel::Vec3 ahead = player.forward();
    ahead.y = 0;
    player.setPosition(animal.position() - ahead.normalized() * 1.3f);
  }

  // Stands at the animal for a while (it bites), then attacks until it is dead.
  void fight(vel::GameObject& animal) {
    faceUp(animal);
    run(3);  // bites
    for (int attack = 0; attack < 6 && animal.activeInHierarchy(); ++attack) {
      faceUp(animal);
      engine.inputState().setKey("Attack", true);
      frame();
      engine.inputState().setKey("Attack", false);
      run(0.5);
    }
  }

  vel::Engine engine;
  GameplayHandlerScript* controller = nullptr;
  std::uint64_t frames = 0;
  std::uint64_t framesSinceEvent = 1000;
  std::uint64_t playAllocations = 0;   // in frames of play
  std::uint64_t eventAllocations = 0;  // in the frames of kills and level ends
  std::string firstAllocatingFrame;
};

TEST_F(FrameAllocationTest, PlayingKillingCompletingAndFailingLevelsAllocatesNothing) {
  // Level 6: two kills complete it; bites and kills along the way, then its closing.
  startLevel(6);
  run(20);  // the animals roam while the player stands
  const int before = controller->currentKillCount;
  for (vel::GameObject* animal : animals()) {
    if (controller->currentKillCount >= controller->LevelWiseTotalKillCount) break;
    fight(*animal);
  }
  EXPECT_GT(controller->currentKillCount, before);
  run(5);
  EXPECT_TRUE(controller->CompleteDialog != nullptr && controller->CompleteDialog->activeSelf())
      << "level 6 did not complete";

  // Level 7: stand among the animals without fighting back until the bites end the level.
  startLevel(7);
  run(20);
  const std::vector<vel::GameObject*> biters = animals();
  ASSERT_FALSE(biters.empty());
  for (int second = 0; second < 120 && controller->isGameStart; ++second) {
    faceUp(*biters.front());
    run(1);
  }
  run(3);
  EXPECT_TRUE(controller->FailDialog != nullptr && controller->FailDialog->activeSelf())
      << "level 7 did not fail";

  EXPECT_GE(frames, 60u * 60u) << "less than a minute of play was counted";
  EXPECT_EQ(playAllocations, 0u) << "first allocating frame: " << firstAllocatingFrame;
  EXPECT_LE(eventAllocations, 32u);
}

}  // namespace

// Frames of play allocate nothing: real levels of the gameplay scene, played through the
// engine's own physics and input (the player walks up to the animals, gets bitten, attacks and
// kills), one level completed and one failed, with every allocation of every frame counted by
// the test binary's operator new. The first second after a load is not counted (the start
// hooks and the first lists reaching their sizes); every later frame must allocate nothing,
// the frames of bites, kills, delayed calls, sequences, objects shown for the first time and
// the level's end included. The profile is the game's own file store and the analytics write
// their file, as in the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "engine/services/recording_services.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/register_game_components.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class FrameAllocationTest : public vel::test::GameTest {
 protected:
  FrameAllocationTest() : engine(config()) {
    vel::registerEngineComponents(engine.registry());
    vel::registerGameComponents(engine.registry());
    engine.logRecord().disableSink();
    std::string error;
    auto store = vel::SqliteProfileStore::open(dir.path() / "profile.db", error);
    EXPECT_NE(store, nullptr) << error;
    if (store) engine.setProfile(std::move(store));
    engine.setAnalytics(std::make_unique<vel::RecordingAnalytics>(dir.path() / "analytics.jsonl"));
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
  }

  // One counted frame; notes what happened in it.
  void frame() {
    const int kills = controller->currentKillCount;
    const float health = controller->currenthealth;
    const std::size_t sequences = engine.scheduler().sequenceCount();
    const std::size_t delayed = engine.scheduler().pendingCount();
    const std::uint64_t before = test_support::allocationCount();
    engine.frame();
    const std::uint64_t made = test_support::allocationCount() - before;
    ++frames;
    bites += controller->currenthealth < health;
    kills_ += controller->currentKillCount > kills;
    sequencesStarted += engine.scheduler().sequenceCount() > sequences;
    callsRequested += engine.scheduler().pendingCount() > delayed;
    if (made != 0) {
      allocations += made;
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

  vel::test::TempDir dir;
  vel::Engine engine;
  GameplayHandlerScript* controller = nullptr;
  std::uint64_t frames = 0;
  std::uint64_t allocations = 0;
  std::string firstAllocatingFrame;
  // Frames in which each event happened, so that the test shows they were all played.
  int bites = 0, kills_ = 0, sequencesStarted = 0, callsRequested = 0;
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
  EXPECT_GT(bites, 0);
  EXPECT_GE(kills_, 2);
  EXPECT_GT(sequencesStarted, 0);
  EXPECT_GT(callsRequested, 0);
  EXPECT_EQ(allocations, 0u) << "first allocating frame: " << firstAllocatingFrame;
}

}  // namespace

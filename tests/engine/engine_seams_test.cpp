// The seams through which real devices plug in: services held as interfaces, the input phase,
// the ordered engine systems, real-time stepping, and the rules the renderer and the mixer use.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/components/animation_state.h"
#include "engine/engine_access.h"
#include "platform/components/animator.h"
#include "platform/components/audio_source.h"
#include "platform/components/camera.h"
#include "platform/services.h"
#include "platform/time.h"
#include "tests/engine/core_fixture.h"

namespace vel::test {
namespace {

using Lines = std::vector<std::string>;

// An input device that a test steers: it reports each poll and latches what the test set.
class MockInput : public InputService {
 public:
  // Tests write this at any time, but axis() keeps its old answer until the next poll copies the
  // value across.
  float next = 0;
  void poll() override {
    journal().push_back("input.poll");
    latched_ = next;
  }
  // Only "Vertical" carries a value; other axis names read as 0, and so does "Vertical" before the
  // first poll.
  float axis(std::string_view name) override { return name == "Vertical" ? latched_ : 0; }
  bool key(std::string_view) override { return false; }

 private:
  float latched_ = 0;
};

// A system that notes each run, with what it saw of the frame.
class MockSystem : public EngineSystem {
 public:
  MockSystem(std::string name, SystemPhase phase) : name_(std::move(name)), phase_(phase) {}
  std::string_view name() const override { return name_; }
  SystemPhase phase() const override { return phase_; }
  void run(Engine& e) override {
    journal().push_back(name_);
    // One entry is added per run, so the size of the list also tells how often the system ran.
    interpolations.push_back(e.interpolation());
  }
  std::vector<double> interpolations;

 private:
  std::string name_;
  SystemPhase phase_;
};

// Reads the input axis in its every-frame hook, as game code does.
class AxisReader : public Component {
  VEL_COMPONENT(AxisReader)
 public:
  std::vector<float> seen;
  void onUpdate() override {
    seen.push_back(input().axis("Vertical"));
    journal().push_back("reader.update");
  }
};
// The binding is built on the first call and lives until the program ends, so the returned
// reference stays valid across engines and tests.
const ClassBinding& AxisReader::bindings() {
  static const ClassBinding t = BindingBuilder<AxisReader>("AxisReader").build();
  return t;
}

TEST(FrameOrder, InputPhaseComesFirstThenStartsPhysicsHooksAndPresentLast) {
  EngineFixture f;
  auto input = std::make_unique<MockInput>();
  // Taken before the move below empties the pointer; the engine then owns the device, and the test
  // steers it through this reference.
  MockInput& in = *input;
  f.engine->setInput(std::move(input));
  f.engine->addSystem(std::make_unique<MockSystem>("render", SystemPhase::Present));
  // Added after "render" yet expected first in the journal: the phase decides when a system runs,
  // not the order of adding. It also runs ahead of the device's poll.
  f.engine->addSystem(std::make_unique<MockSystem>("bot", SystemPhase::Input));
  f.engine->addSystem(std::make_unique<MockSystem>("more physics", SystemPhase::Physics));
  Probe& a = f.probe("A");
  a.recordUpdates = true;
  f.start();
  a.object().setActive(false);
  a.object().setActive(true);  // goes live again: its start is pending for the next frame
  // Drops what starting and toggling wrote, so the comparison covers exactly one frame.
  journal().clear();
  in.next = 0.5f;
  f.engine->frame();
  EXPECT_EQ(journal(),
            (Lines{"bot", "input.poll", "more physics", "A.update", "A.late", "render"}));
  EXPECT_EQ(&vel::input(), &in);
  EXPECT_FLOAT_EQ(vel::input().axis("Vertical"), 0.5f);
  // Three systems were added here and "physics" was there already. It stays at index 0 although
  // "bot" belongs to an earlier phase, so an index in this list does not give the running order.
  ASSERT_EQ(f.engine->systems().size(), 4u);
  EXPECT_EQ(f.engine->systems()[0]->name(), "physics");
}

TEST(FrameOrder, PendingStartRunsAfterTheInputPhase) {
  EngineFixture f;
  f.engine->setInput(std::make_unique<MockInput>());
  f.start();
  // Created after start(), so this component's start is still due when the frame begins.
  Probe& late = f.engine->scene()->create("Late", nullptr).add<Probe>();
  late.label = "Late";
  journal().clear();
  f.engine->frame();
  EXPECT_EQ(journal(), (Lines{"input.poll", "Late.start"}));
}

TEST(InputPhase, ValuesAreLatchedForTheWholeFrame) {
  EngineFixture f;
  f.engine->registry().add<AxisReader>();
  auto& reader = f.building->create("R", nullptr).add<AxisReader>();
  f.start();
  // No device is installed in this test, so the engine's own input state answers vel::input().
  StateInput& in = f.engine->inputState();
  in.setAxis("Vertical", 1);
  EXPECT_EQ(vel::input().axis("Vertical"), 0);  // not before the next input phase
  f.engine->frame();
  in.setAxis("Vertical", -1);  // mid-run changes wait for the next frame too
  f.engine->frame();
  // One read per frame: the first sees 1, the second sees the -1 set between the frames.
  EXPECT_EQ(reader.seen, (std::vector<float>{1, -1}));
}

TEST(Services, InstalledInterfacesServeThePlatformAndNullRestoresTheRecorder) {
  EngineFixture f;
  class CountingAds : public RecordingAds {
   public:
    int banners = 0;
    // Does not call the base, so a banner shown through this object leaves no mark in a recorder.
    void showTopBanner() override { ++banners; }
  };
  auto ads = std::make_unique<CountingAds>();
  CountingAds& counting = *ads;
  f.engine->setAds(std::move(ads));
  vel::ads().showTopBanner();
  EXPECT_EQ(counting.banners, 1);
  f.engine->setAds(nullptr);
  vel::ads().showTopBanner();
  // The first banner went to the counting service, so only the call made after the reset can have
  // set this.
  EXPECT_TRUE(f.engine->adsService().bannerShown());
  EXPECT_NE(&vel::ads(), static_cast<Ads*>(&counting));
}

TEST(RealTime, TheAccumulatorRunsWholeStepsAndExposesTheRest) {
  EngineFixture f;
  auto render = std::make_unique<MockSystem>("render", SystemPhase::Present);
  MockSystem& r = *render;
  f.engine->addSystem(std::move(render));
  f.start();
  // Real times below are multiples of the step, so the cases hold whatever its length.
  const double step = f.engine->clock().step();
  struct Case {
    double real;
    int steps;
    double alpha;
  };
  // Steps accumulate across displayed frames: 0.25 + 0.5 + 0.5 = 1.25 steps.
  const Case cases[] = {{0.25 * step, 0, 0.25}, {0.5 * step, 0, 0.75}, {0.5 * step, 1, 0.25},
                        {2.0 * step, 2, 0.25},  {-1.0, 0, 0.25},       {100 * step, 8, 0.25}};
  std::uint64_t frames = 0;
  // The cases share one engine and must run in this order, as each starts from the rest the last
  // one left. A rest of 0.75 plus 0.5 gives 1.25: one step runs and 0.25 remains. A negative time
  // adds nothing. With 100 steps on top of 0.25, only 8 run; the other 92 are dropped, while the
  // fraction is kept.
  for (const Case& c : cases) {
    EXPECT_EQ(f.engine->advance(c.real), c.steps) << c.real / step;
    // The frame count follows the steps run, so an advance too short for a step leaves it
    // unchanged.
    frames += static_cast<std::uint64_t>(c.steps);
    EXPECT_EQ(f.engine->frameCount(), frames);
    EXPECT_NEAR(f.engine->interpolation(), c.alpha, 1e-9);
  }
  EXPECT_EQ(r.interpolations.size(), std::size(cases));  // one present per displayed frame
  // Game code sees the fixed step as its delta, even after an advance of 100 steps' worth of real
  // time.
  EXPECT_FLOAT_EQ(time::unscaledDeltaTime(), static_cast<float>(step));
  f.engine->frame();  // fixed stepping draws the state just stepped
  EXPECT_EQ(f.engine->interpolation(), 1.0);
  EXPECT_EQ(f.engine->frameCount(), frames + 1);
}

TEST(Cameras, TheCameraThatWentLiveLastIsCurrent) {
  EngineFixture f;
  f.engine->registry().add<Camera>();
  auto& main = f.building->create("Main", nullptr).add<Camera>();
  GameObject& cut = f.building->create("Cut", nullptr);
  // Switched off before the camera is added, so that camera is not live at the start and "Main" is
  // current.
  cut.setActive(false);
  auto& cutCam = cut.add<Camera>();
  f.start();
  EXPECT_EQ(Camera::current(), &main);
  cut.setActive(true);
  EXPECT_EQ(Camera::current(), &cutCam);
  // The earlier camera never stopped being live, so it becomes current again without being
  // switched on anew.
  cut.setActive(false);
  EXPECT_EQ(Camera::current(), &main);
  // Disabling the component is enough, though its object stays active; with no live camera left,
  // current() is null.
  main.setEnabled(false);
  EXPECT_EQ(Camera::current(), nullptr);
}

TEST(Audio, AMixerVoiceDecidesWhenTheClipEnds) {
  EngineFixture f;
  auto& src = f.building->create("S", nullptr).add<AudioSource>();
  src.clipLength = 0.1f;
  f.start();
  src.play();
  // A nonzero voice hands the end of the clip to the mixer: play time alone no longer stops the
  // source, and voiceEnded() does.
  src.setVoice(7);
  f.engine->runFrames(30);  // past the simulated length: the voice rules
  EXPECT_TRUE(src.isPlaying());
  src.voiceEnded();
  EXPECT_FALSE(src.isPlaying());
  src.setVoice(0);
  src.play();
  f.engine->runFrames(30);  // headless again: the simulated length ends it
  EXPECT_FALSE(src.isPlaying());
}

TEST(Animation, FlagsChooseOneStateByAFixedRule) {
  struct Case {
    std::vector<std::pair<const char*, bool>> flags;
    float vertical;
    std::string_view state;
    float rate;
  };
  // Flag order does not matter: "Roar" wins from the middle of three. "Fighting" beats "Moving",
  // "Dead" beats "Walk", and a flag set to false counts as absent. The vertical axis sets the rate
  // only in the "Moving" state: 1.5 gives 1.5 there, but 1 once "Fighting" wins.
  const Case cases[] = {
      {{}, 0, "Idle", 1},
      {{{"Moving", true}}, 1.5f, "Moving", 1.5f},
      {{{"Moving", true}, {"Fighting", true}}, 1.5f, "Fighting", 1},
      {{{"Walk", true}, {"Dead", true}}, 0, "Dead", 1},
      {{{"Moving", false}, {"Rest", true}}, 0, "Rest", 1},
      {{{"Walk", true}, {"Roar", true}, {"Leap", true}}, 0, "Roar", 1},
  };
  EngineFixture f;
  f.start();
  for (const Case& c : cases) {
    // A fresh animator for each case, so no flag carries over from the one before.
    Animator a;
    for (auto [name, on] : c.flags) a.setBool(name, on);
    a.setFloat("Vertical", c.vertical);
    EXPECT_EQ(animationState(a), c.state);
    EXPECT_FLOAT_EQ(animationRate(a), c.rate);
  }
}

}  // namespace
}  // namespace vel::test

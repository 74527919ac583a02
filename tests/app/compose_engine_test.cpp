// The one composer of engines: what each piece of the spec sets up, and a log file that cannot
// be written failing the composition unless a fallback to the terminal was asked for.
#include "app/compose_engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/profile/profile_stores.h"
#include "engine/registry.h"
#include "engine/settings/player_settings.h"
#include "platform/services.h"
#include "tests/support/temp_dir.h"

namespace vel::app {
namespace {

TEST(ComposeEngine, SetsUpWhatTheSpecSays) {
  test::TempDir dir("vellicor-compose");
  EngineSpec spec;
  spec.scenesDir = VELLICOR_SCENES_DIR;
  spec.step = 1.0 / 30.0;
  spec.seed = 7;
  spec.wallClock = fixedWallClock();
  spec.analyticsBeside = dir.path() / "profile.db";
  bool extraRegistered = false;
  spec.registerExtra = [&](ComponentRegistry& r) {
    extraRegistered = r.find("GameplayHandlerScript") != nullptr;
  };
  std::string error;
  auto engine = composeEngine(std::move(spec), error);
  ASSERT_NE(engine, nullptr) << error;

  EXPECT_TRUE(extraRegistered) << "extra components come after the game's";
  EXPECT_NE(engine->registry().find("Button"), nullptr);
  EXPECT_DOUBLE_EQ(engine->config().step, 1.0 / 30.0);
  EXPECT_EQ(engine->config().seed, 7u);
  EXPECT_EQ(engine->config().scenesDir, VELLICOR_SCENES_DIR);
  EXPECT_EQ(engine->playerSettings().values.turnSteering, headlessSettings().turnSteering);
  EXPECT_EQ(engine->wallClockTicks(), fixedWallClock());

  // A fresh profile in memory, and the analytics written beside the profile's file.
  engine->profileStore().setInt("Cash", 5);
  EXPECT_EQ(engine->profileStore().getInt("Cash", 0), 5);
  eventAnalytics().record("composed");
  std::ifstream lines(dir.path() / "analytics.jsonl");
  std::stringstream text;
  text << lines.rdbuf();
  EXPECT_EQ(text.str(), "{\"kind\":\"event\",\"name\":\"composed\"}\n");
}

TEST(ComposeEngine, OpensTheProfileFileAndWrapsTheStore) {
  test::TempDir dir("vellicor-compose");
  EngineSpec spec;
  spec.scenesDir = VELLICOR_SCENES_DIR;
  spec.profileFile = dir.path() / "profile.db";
  int wrapped = 0;
  spec.wrapProfile = [&](std::unique_ptr<CommittingProfileStore> store) {
    ++wrapped;
    return store;
  };
  std::string error;
  auto engine = composeEngine(std::move(spec), error);
  ASSERT_NE(engine, nullptr) << error;
  EXPECT_EQ(wrapped, 1);
  engine->profileStore().setInt("Cash", 9);
  EXPECT_TRUE(engine->saveProfile());
  engine.reset();
  std::string why;
  auto reopened = SqliteProfileStore::open(dir.path() / "profile.db", why);
  ASSERT_NE(reopened, nullptr) << why;
  EXPECT_EQ(reopened->getInt("Cash", 0), 9);

  EngineSpec folder;
  folder.scenesDir = VELLICOR_SCENES_DIR;
  folder.profileFile = dir.path();  // a folder, not a file
  EXPECT_EQ(composeEngine(std::move(folder), error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(ComposeEngine, ALogFileThatCannotBeWrittenFailsUnlessTheTerminalMayTakeIt) {
  test::TempDir dir("vellicor-compose");
  const std::string file = (dir.path() / "no-such-folder" / "game.log").string();
  auto specLoggingTo = [&] {
    EngineSpec spec;
    spec.scenesDir = VELLICOR_SCENES_DIR;
    spec.log.to = LogSink::To::File;
    spec.log.file = file;
    return spec;
  };
  std::string error;
  EXPECT_EQ(composeEngine(specLoggingTo(), error), nullptr);
  EXPECT_NE(error.find("cannot write the log file " + file), std::string::npos) << error;

  EngineSpec spec = specLoggingTo();
  std::string told;
  spec.log.toTerminalIfFileFails = [&](const std::string& why) { told = why; };
  error.clear();
  EXPECT_NE(composeEngine(std::move(spec), error), nullptr) << error;
  EXPECT_FALSE(told.empty());
}

}  // namespace
}  // namespace vel::app

// The one composer of engines: what each piece of the recipe sets up, and a log file that cannot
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
  EngineRecipe recipe;
  recipe.scenesDir = VELLICOR_SCENES_DIR;
  recipe.step = 1.0 / 30.0;
  recipe.seed = 7;
  recipe.wallClock = fixedWallClock();
  recipe.analyticsBeside = dir.path() / "profile.db";
  bool extraRegistered = false;
  recipe.registerExtra = [&](ComponentRegistry& r) {
    extraRegistered = r.find("GameplayHandlerScript") != nullptr;
  };
  std::string error;
  auto engine = composeEngine(std::move(recipe), error);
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
  EngineRecipe recipe;
  recipe.scenesDir = VELLICOR_SCENES_DIR;
  recipe.profileFile = dir.path() / "profile.db";
  int wrapped = 0;
  recipe.wrapProfile = [&](std::unique_ptr<CommittingProfileStore> store) {
    ++wrapped;
    return store;
  };
  std::string error;
  auto engine = composeEngine(std::move(recipe), error);
  ASSERT_NE(engine, nullptr) << error;
  EXPECT_EQ(wrapped, 1);
  engine->profileStore().setInt("Cash", 9);
  EXPECT_TRUE(engine->saveProfile());
  engine.reset();
  std::string why;
  auto reopened = SqliteProfileStore::open(dir.path() / "profile.db", why);
  ASSERT_NE(reopened, nullptr) << why;
  EXPECT_EQ(reopened->getInt("Cash", 0), 9);

  EngineRecipe folder;
  folder.scenesDir = VELLICOR_SCENES_DIR;
  folder.profileFile = dir.path();  // a folder, not a file
  EXPECT_EQ(composeEngine(std::move(folder), error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(ComposeEngine, ALogFileThatCannotBeWrittenFailsUnlessTheTerminalMayTakeIt) {
  test::TempDir dir("vellicor-compose");
  const std::string file = (dir.path() / "no-such-folder" / "game.log").string();
  auto specLoggingTo = [&] {
    EngineRecipe recipe;
    recipe.scenesDir = VELLICOR_SCENES_DIR;
    recipe.log.to = LogSink::To::File;
    recipe.log.file = file;
    return recipe;
  };
  std::string error;
  EXPECT_EQ(composeEngine(specLoggingTo(), error), nullptr);
  EXPECT_NE(error.find("cannot write the log file " + file), std::string::npos) << error;

  EngineRecipe recipe = specLoggingTo();
  std::string told;
  recipe.log.toTerminalIfFileFails = [&](const std::string& why) { told = why; };
  error.clear();
  EXPECT_NE(composeEngine(std::move(recipe), error), nullptr) << error;
  EXPECT_FALSE(told.empty());
}

}  // namespace
}  // namespace vel::app

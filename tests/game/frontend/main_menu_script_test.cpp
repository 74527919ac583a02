// The menu controller's wall-clock chest arithmetic, its reward draw, the upgrades' stored
// values, the settings handed to the engine, and its fail-soft handling of scene data.
#include "game/frontend/main_menu_script.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "game/profile/profile_keys.h"
#include "game/register_game_components.h"
#include "platform/clock.h"
#include "platform/components/animator.h"
#include "platform/components/button.h"
#include "platform/components/text.h"
#include "tests/support/game_fixture.h"

namespace {

// Checks the menu's gift chest, upgrades, quality setting, skill preview and promotion objects.
// The chest tests call static functions on tick values and need no scene. The others build a menu
// object, assign the fields the operation needs, start the scene, call the handler a button would
// call, and compare profile, texts, objects and log. Ticks are 100 nanoseconds long, so this
// constant converts the seconds in the tables.
constexpr std::uint64_t kTicksPerSecond = 10'000'000;

TEST(GiftChestClock, CountdownDropsWholeHoursAndReadyAfterTheInterval) {
  const std::uint64_t opened = vel::ticksFromCivil(2026, 1, 1, 12, 0, 0);
  struct Case {
    double secondsAfter;
    float minutes;
    const char* text;  // nullptr: ready
  };
  const Case cases[] = {
      {0, 1440, "00:00"},         // 24 h left: the hours are dropped
      {1810.2, 1440, "29:50"},    // 23:29:49.8 left
      {30, 1440, "59:30"},        // 23:59:30 left
      {0.4, 1, "00:60"},          // 59.6 s left rounds up (":60")
      {86399, 1440, "00:01"},     //
      {86400.01, 1440, nullptr},  // a day after the opening
      {90, 1, nullptr},           // a shorter interval of the scene
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondsAfter);
    const std::uint64_t now = opened + static_cast<std::uint64_t>(c.secondsAfter * kTicksPerSecond);
    const float remaining = MainMenuScript::remainingSeconds(now, opened, c.minutes);
    if (c.text == nullptr) {
      EXPECT_LT(remaining, 0);
    } else {
      ASSERT_GE(remaining, 0);
      EXPECT_EQ(MainMenuScript::countdownText(remaining), c.text);
    }
  }
  // A designer's wait too long for any count of seconds: never ready, shown without numbers.
  for (float minutes :
       {3e38f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    const float remaining = MainMenuScript::remainingSeconds(opened, opened, minutes);
    EXPECT_FALSE(remaining < 0) << minutes;
    EXPECT_EQ(MainMenuScript::countdownText(remaining), "--:--") << minutes;
  }
  // Long, but still whole seconds: minutes and seconds within the hour.
  const std::string longWait = MainMenuScript::countdownText(1e14f);
  ASSERT_EQ(longWait.size(), 5u) << longWait;
  EXPECT_EQ(longWait[2], ':') << longWait;
  EXPECT_LT(std::stoi(longWait.substr(0, 2)), 60) << longWait;
  // A clock set back before the opening wraps to a wait long over.
  EXPECT_LT(MainMenuScript::remainingSeconds(opened - kTicksPerSecond, opened, 1440), 0);
  // Never opened: counted from tick 0, ready.
  EXPECT_LT(MainMenuScript::remainingSeconds(opened, 0, 1440), 0);
}

TEST(GiftChestClock, StoredTicksParseOnlyAsDecimalWholeNumbers) {
  struct Case {
    const char* text;
    bool ok;
    std::uint64_t ticks;
  };
  // The largest 64-bit value parses and the next one up fails, so overflow is reported instead of
  // wrapping. Signs, spaces, fractions and trailing letters are refused as a whole, with no
  // leading digits kept.
  const Case cases[] = {
      {"0", true, 0},
      {"639079524000000000", true, 639079524000000000ull},
      {"18446744073709551615", true, std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", false, 0},  // beyond 64 bits
      {"", false, 0},
      {"-5", false, 0},
      {"12a", false, 0},
      {" 12", false, 0},
      {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from 77 shows that a failed parse also writes its output: the caller gets 0, not
    // the old value.
    std::uint64_t ticks = 77;
    EXPECT_EQ(MainMenuScript::parseTicks(c.text, ticks), c.ok);
    EXPECT_EQ(ticks, c.ticks);
  }
}

class MainMenuTest : public vel::test::SceneFixture {
 protected:
  MainMenuTest() : SceneFixture("MainMenu") {}

  // The menu object with the texts and objects the tested operations touch.
  MainMenuScript& menu() {
    // Fields not set here stay as the component declares them, so a test that calls other handlers
    // must assign their objects first, before start().
    vel::GameObject& m = object("MenuManager");
    auto& s = m.add<MainMenuScript>();
    cash = &object("Cash").add<vel::Text>();
    s.cashText = {cash};
    vel::GameObject& dialog = object("GiftDialog");
    // The order of creation matters: the reward handler works on the dialog's children by
    // position. Part2 must end hidden and Part3, which carries the reward text, must end shown.
    for (int i = 0; i < 4; ++i) object("Part" + std::to_string(i), &dialog);
    reward = &object("RewardText", dialog.child(3)).add<vel::Text>();
    s.GiftDialog = &dialog;
    return s;
  }

  vel::Text* cash = nullptr;
  vel::Text* reward = nullptr;
};

TEST_F(MainMenuTest, ChestRewardIsEightyToNinetyNineAndIsWhatTheCashGains) {
  MainMenuScript& m = menu();
  engine.setWallClock(vel::ticksFromCivil(2026, 5, 4, 18, 30, 0));
  start();
  // Both start outside the expected range, so the first draw replaces them.
  int lowest = 1000, highest = 0;
  // With 20 possible values and an even draw, 400 presses miss a given value with a chance of
  // (19/20)^400, about one in a billion, so both ends can be expected exactly. The clock is not
  // moved between presses: the handler pays on each call and does not check the waiting time
  // itself.
  for (int i = 0; i < 400; ++i) {
    const std::int32_t before = keys::read(keys::Cash);
    m.GiftBtnClicked();
    const std::int32_t gained = keys::read(keys::Cash) - before;
    ASSERT_EQ(reward->text, "+" + std::to_string(gained));
    ASSERT_EQ(cash->text, std::to_string(before + gained));
    lowest = std::min(lowest, gained);
    highest = std::max(highest, gained);
  }
  EXPECT_EQ(lowest, 80);
  EXPECT_EQ(highest, 99);
  EXPECT_FALSE(m.GiftDialog->child(2)->activeSelf());
  EXPECT_TRUE(m.GiftDialog->child(3)->activeSelf());
  // The opening time is kept as decimal text, the form parseTicks reads back.
  EXPECT_EQ(keys::read(keys::LastChestOpen1), std::to_string(engine.wallClockTicks()));
}

TEST_F(MainMenuTest, QualityOutsideTheMenuChoicesStillGoesToTheEngineAndIsStored) {
  MainMenuScript& m = menu();
  m.LowQ = &object("Low", nullptr, false);
  // Only the medium mark starts on, so a handler that touched the marks for 0 or 4 would change
  // this pattern.
  m.MedQ = &object("Medium", nullptr, true);
  m.HighQ = &object("High", nullptr, false);
  start();
  for (int level : {0, 4}) {
    m.SelectQuality(level);
    EXPECT_EQ(engine.applicationService().qualityLevel(), level);
    EXPECT_TRUE(engine.applicationService().lastApplyExpensive());
    EXPECT_EQ(keys::read(keys::Quality), level);
    EXPECT_FALSE(m.LowQ->activeSelf());
    EXPECT_TRUE(m.MedQ->activeSelf());
    EXPECT_FALSE(m.HighQ->activeSelf());
  }
  m.Exit();
  EXPECT_TRUE(engine.applicationService().quitRequested());
}

TEST_F(MainMenuTest, NegativeStoredPriceCostsTheDefaultInsteadOfPaying) {
  MainMenuScript& m = menu();
  start();
  // The price -500 is replaced by the default of 100, so 150 cash becomes 50. The next price is
  // then stored as 120, which also removes the negative value from the profile.
  keys::write(keys::UpgradeAttackCash, -500);
  keys::write(keys::Cash, 150);
  m.AttackAttributeBtnClicked();
  EXPECT_EQ(keys::read(keys::Cash), 50);
  EXPECT_EQ(keys::read(keys::UpgradeAttackCash), 120);
  EXPECT_EQ(keys::read(keys::Attack), 15);
  EXPECT_EQ(logged("UpgradeAttackCash -500 is negative"), 1u);
}

TEST_F(MainMenuTest, SceneDataOutOfRangeOnlyWarns) {
  MainMenuScript& m = menu();
  vel::GameObject& model = object("MenuTiger");
  model.add<vel::Animator>();
  // Nine children, all off, give the preview a child 7 to show, so the assertions can tell its
  // being turned on from its starting state.
  for (int i = 0; i < 9; ++i) object("Child" + std::to_string(i), &model, false);
  m.Player = &model;
  m.Flag = {&object("Flag0")};
  m.AliExpressLinks = {&object("Promo0", nullptr, false)};
  start();

  keys::write(keys::Flag, 9);
  m.MainStart();
  EXPECT_EQ(logged("index 9 out of range of MainMenuScript.Flag"), 1u);

  // The largest 32-bit number is the extreme input here. The preview still shows child 7, logs one
  // missing child, and within about two more seconds hides child 7 and clears the Attack flag
  // again.
  m.SkillBtnClicked(std::numeric_limits<std::int32_t>::max());
  runSeconds(0.1);
  EXPECT_TRUE(model.child(7)->activeSelf());
  EXPECT_EQ(logged("no child at /-1"), 1u);
  runSeconds(2);
  EXPECT_FALSE(model.child(7)->activeSelf());
  EXPECT_FALSE(model.get<vel::Animator>()->getBool("Attack"));

  // One link object: the draws of 1 and 2 warn; none shows anything else.
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    engine.seed(seed);
    m.aliExpressLinkOpen();
  }
  EXPECT_TRUE(m.AliExpressLinks[0]->activeSelf());
  EXPECT_GT(logged("out of range of MainMenuScript.AliExpressLinks"), 0u);
}

TEST_F(MainMenuTest, PromotionNeverShowsAFourthObjectNorHidesTheOthers) {
  MainMenuScript& m = menu();
  for (int i = 0; i < 5; ++i)
    m.AliExpressLinks.push_back(&object("Promo" + std::to_string(i), nullptr, false));
  start();
  // Objects shown by earlier draws stay on, so after 60 seeds the first three are all active
  // together, while indexes 3 and 4 are outside the draw.
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    engine.seed(seed);
    m.aliExpressLinkOpen();
  }
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(m.AliExpressLinks[static_cast<std::size_t>(i)]->activeSelf()) << i;
  EXPECT_FALSE(m.AliExpressLinks[3]->activeSelf());
  EXPECT_FALSE(m.AliExpressLinks[4]->activeSelf());
}

// A link control that opens nothing (no address set, or one refused) shows the link notice
// for a moment instead of doing nothing; one that opens shows nothing.
TEST_F(MainMenuTest, ALinkThatOpensNothingShowsTheNotice) {
  MainMenuScript& m = menu();
  vel::GameObject& notice = object("LinkNotice", nullptr, false);
  m.LinkNotice = &notice;
  start();
  engine.settingsValues().privacyPolicyUrl = "https://whitevellicor.example/privacy";
  m.privacy();
  EXPECT_FALSE(notice.activeSelf());
  engine.settingsValues().privacyPolicyUrl = "file:///etc/passwd";  // refused
  m.privacy();
  EXPECT_TRUE(notice.activeSelf());
  notice.setActive(false);
  engine.settingsValues().storeId.clear();
  m.RateUsBtn();
  EXPECT_TRUE(notice.activeSelf());
}

}  // namespace

// Typed texts: the pace, the OK control's delay by level and scene, retyping after a hide.
#include "game/frontend/text_typer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/registry.h"
#include "game/profile/profile_keys.h"
#include "game/register_game_components.h"
#include "platform/components/text.h"
#include "tests/support/game_fixture.h"

namespace {

// Each test builds a text with a typer and a hidden OK control, starts the scene and runs frames,
// then compares the text on screen with the typing pace. The level and the scene name decide when,
// or whether, the OK control appears. A test must call build before start, as the typer works on
// the text it finds once the scene runs.
class TextTyperTest : public vel::test::SceneFixture {
 protected:
  explicit TextTyperTest(const std::string& sceneName = "Tiger Scene") : SceneFixture(sceneName) {}

  // A shown text holding `message`, typed at `pause`, with a hidden OK control.
  void build(const std::string& message, float pause) {
    vel::GameObject& o = object("Typed");
    text = &o.add<vel::Text>();
    text->text = message;
    typer = &o.add<TextTyper>();
    typer->letterPause = pause;
    ok = &object("Ok", nullptr, false);
    typer->okbutton = ok;
  }

  vel::Text* text = nullptr;
  TextTyper* typer = nullptr;
  vel::GameObject* ok = nullptr;
};

// The first letter appears at 0 s, so after t seconds 1 + t / 0.05 letters stand: 21 at 1.0 s and
// 39 at 1.9 s. The fortieth is due at 1.95 s.
TEST_F(TextTyperTest, FortyLettersAtFiveHundredthsAreCompleteTwoSecondsAfterTypingStarts) {
  const std::string message(40, 'x');
  build(message, 0.05f);
  start();
  engine.runFrames(1);  // typing starts in the first frame
  ASSERT_EQ(typer->message, message);
  EXPECT_EQ(text->text, "x");
  runSeconds(1.0);
  EXPECT_EQ(text->text.size(), 21u);
  runSeconds(0.9);
  EXPECT_EQ(text->text.size(), 39u);
  runSeconds(0.1);
  EXPECT_EQ(text->text, message);
}

TEST_F(TextTyperTest, OkControlAfterOneSecondInLevelsTwoToFourAndFiveOtherwise) {
  for (int level : {1, 2, 3, 4, 5, 15}) {
    SCOPED_TRACE(level);
    vel::Engine fresh{vel::EngineConfig{}};
    vel::registerEngineComponents(fresh.registry());
    vel::registerGameComponents(fresh.registry());
    keys::write(keys::CurrentLevel, level);
    auto s = fresh.newScene("Tiger Scene");
    vel::GameObject& o = s->create("Typed", nullptr);
    o.add<vel::Text>().text = "Hunt well.";
    auto& t = o.add<TextTyper>();
    vel::GameObject& button = s->create("Ok", nullptr);
    button.setActive(false);
    t.okbutton = &button;
    fresh.startScene(std::move(s));
    const double wait = level >= 2 && level <= 4 ? 1.0 : 5.0;
    // Stops 0.05 s short of the delay, then six frames carry it 0.05 s past. Rounding matters
    // because a quotient just under a whole number would otherwise lose a frame.
    fresh.runFrames(static_cast<std::uint64_t>(std::llround((wait - 0.05) / vel::test::kStep)));
    EXPECT_FALSE(button.activeSelf());
    fresh.runFrames(6);
    EXPECT_TRUE(button.activeSelf());
    EXPECT_EQ(t.curentLevel, level);
  }
}

TEST_F(TextTyperTest, HiddenBeforeTheEndRetypesWhatWasTypedAndDropsTheRest) {
  build("Follow the old tiger", 0.125f);
  start();
  engine.runFrames(1);
  // Letters fall at 0, 0.125, 0.25, 0.375 and 0.5 s; the sixth would come at 0.625 s.
  runSeconds(0.55);  // five letters
  ASSERT_EQ(text->text, "Follo");
  text->object().setActive(false);
  runSeconds(1);
  EXPECT_EQ(text->text, "Follo");  // the typing stopped with the object
  text->object().setActive(true);
  engine.runFrames(1);
  EXPECT_EQ(typer->message, "Follo");
  runSeconds(2);
  EXPECT_EQ(text->text, "Follo");
}

TEST_F(TextTyperTest, LettersOfSeveralBytesAreTypedWhole) {
  build("Gr\xC3\xBC\xC3\x9F", 0.05f);  // "Grüß"
  start();
  // Typing byte by byte would have reached only the fourth of six bytes by 0.15 s, leaving "Grü".
  engine.runFrames(1);
  runSeconds(0.15);  // four letters typed at 0, 0.05, 0.1 and 0.15 s: all of them
  EXPECT_EQ(text->text, "Gr\xC3\xBC\xC3\x9F");
}

class MenuTextTyperTest : public TextTyperTest {
 protected:
  MenuTextTyperTest() : TextTyperTest("MainMenu") {}
};

TEST_F(MenuTextTyperTest, NeverShowsTheOkControlInTheMenu) {
  build("Welcome", 0.05f);
  start();
  // Eight seconds outlast the longest delay of five, so a late OK control would show.
  runSeconds(8);
  EXPECT_EQ(text->text, "Welcome");
  EXPECT_FALSE(ok->activeSelf());
  EXPECT_EQ(typer->pendingCalls("OkBtnActive"), 0);
}

}  // namespace

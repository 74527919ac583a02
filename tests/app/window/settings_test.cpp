// The player's settings: the file (round trip, faults by line and key, clamping, written on
// first start), and the settings panel of the menu scene pressed as a player would, with each
// change reaching what the window applies (the mixer's levels, the look, the files) at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/window/settings_file.h"
#include "app/window/settings_window.h"
#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/input/config_file.h"
#include "engine/registry.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_press.h"
#include "game/register_game_components.h"
#include "platform/components/audio_source.h"
#include "platform/components/button.h"
#include "platform/components/image.h"
#include "platform/components/text.h"
#include "platform/object.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_dir.h"

namespace vel {
namespace {

// A file that cannot be opened gives an empty string, so a comparison with non-empty text also
// fails when the file is missing.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SettingsFile, WritesAndReadsBackEveryValue) {
  std::vector<std::string> messages;
  EXPECT_EQ(app::parseSettings(app::settingsFileText({}), "s.toml", messages), PlayerSettings{});
  PlayerSettings s;
  s.musicVolume = 0.3f;
  s.effectsVolume = 0.0f;
  s.fullscreen = true;
  s.vsync = false;
  s.mouseSensitivity = 2.5f;
  s.invertLook = true;
  s.turnSteering = true;
  s.uiScale = 1.75f;
  s.highContrast = true;
  const std::string text = app::settingsFileText(s);
  EXPECT_NE(text.find("# 0.75 .. 2.0: the size of the menus"), std::string::npos) << text;
  EXPECT_EQ(app::parseSettings(text, "s.toml", messages), s);
  // front() is evaluated only when the expectation fails, and then the vector has an entry; on
  // success the streamed part does not run.
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST(SettingsFile, FaultsNameTheirLineAndKeyAndLeaveTheDefaults) {
  struct Case {
    const char* text;
    const char* message;  // a part of the one message expected
    PlayerSettings expected;
  };
  // What the out-of-range cases should leave: the value moves to the nearer bound, not back to the
  // default. So 7 becomes 1.0, 5.5 becomes 2.0 and -3 becomes 0.25, with the other settings
  // untouched.
  PlayerSettings loud, big, small;
  loud.musicVolume = 1.0f;
  big.uiScale = 2.0f;
  small.mouseSensitivity = 0.25f;
  const Case cases[] = {
      {"[sound\nmusic_volume = 0.2\n", "s.toml:1:", {}},  // does not parse: all defaults
      {"[sound]\n\nmusic_volume = \"loud\"\n",
       "s.toml:3: [sound] music_volume must be a number",
       {}},
      {"[display]\nfullscreen = 1\n", "s.toml:2: [display] fullscreen must be true or false", {}},
      {"[sound]\nmusic_volume = 7\n", "music_volume = 7.0 is outside 0.0 .. 1.0; using 1.0", loud},
      {"[display]\nui_scale = 5.5\n", "ui_scale = 5.5 is outside 0.75 .. 2.0; using 2.0", big},
      {"[controls]\nmouse_sensitivity = -3\n", "using 0.25", small},
      {"[display]\nuiscale = 1.5\n", "s.toml:2: unknown setting [display] uiscale; ignored", {}},
      {"volume = 1\n", "s.toml:1: unknown setting \"volume\"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> messages;
    EXPECT_EQ(app::parseSettings(c.text, "s.toml", messages), c.expected);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
  }
}

TEST(SettingsFile, AMissingFileIsWrittenWithTheDefaultsAndSavesRoundTrip) {
  test::TempDir dir;
  // The folder vellicor does not exist yet, so the first load has to create it along with the
  // file.
  const auto file = dir.path() / "vellicor" / "settings.toml";
  std::vector<std::string> messages;
  EXPECT_EQ(app::loadSettings(file, messages), PlayerSettings{});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("wrote the default settings"), std::string::npos);
  EXPECT_EQ(readFile(file), app::settingsFileText({}));

  PlayerSettings s;
  s.uiScale = 1.25f;
  std::string error;
  ASSERT_TRUE(app::saveSettings(file, s, error)) << error;
  messages.clear();
  EXPECT_EQ(app::loadSettings(file, messages), s);
  EXPECT_TRUE(messages.empty());
}

// Every value each setting can take on the panel's grid, values between, and both states of
// every flag: what is written reads back exactly, with nothing to report.
TEST(SettingsFile, EverySettingReadsBackAsWritten) {
  const std::pair<float PlayerSettings::*, SettingRange> numbers[] = {
      {&PlayerSettings::musicVolume, kVolumeRange},
      {&PlayerSettings::effectsVolume, kVolumeRange},
      {&PlayerSettings::uiScale, kUiScaleRange},
      {&PlayerSettings::mouseSensitivity, kSensitivityRange},
  };
  bool PlayerSettings::*const flags[] = {&PlayerSettings::fullscreen, &PlayerSettings::vsync,
                                         &PlayerSettings::invertLook,
                                         &PlayerSettings::highContrast};
  std::vector<PlayerSettings> all;
  for (const auto& [member, range] : numbers) {
    // Walks the panel's grid from min to max. The slack of 1e-6 admits a last step that rounding
    // has put just above max, and the break below ends the loop there even if stepped() stays at
    // max, where the condition would hold for ever.
    for (float v = range.min; v <= range.max + 1e-6f; v = stepped(v, range, 1)) {
      PlayerSettings s;
      s.*member = v;
      all.push_back(s);
      if (v >= range.max) break;
    }
    // Two values off the grid, for the UI scale about 1.167 and 1.556. The clamp keeps them in
    // range; a value outside would be changed and reported on reading, and the comparison would
    // fail.
    for (float v : {range.min + (range.max - range.min) / 3.0f, 0.7777777f * range.max}) {
      PlayerSettings s;
      s.*member = range.clamp(v);
      all.push_back(s);
    }
  }
  // Counts through the 16 combinations of the four flags above, bit i standing for flags[i]: 5 is
  // binary 0101 and turns on fullscreen and invertLook.
  for (int bits = 0; bits < 16; ++bits) {
    PlayerSettings s;
    for (int i = 0; i < 4; ++i) s.*flags[i] = (bits >> i & 1) != 0;
    all.push_back(s);
  }
  for (const PlayerSettings& s : all) {
    std::vector<std::string> messages;
    const std::string text = app::settingsFileText(s);
    // Compares whole settings, so the text must carry enough digits to give back the same float,
    // also for values such as a third.
    EXPECT_EQ(app::parseSettings(text, "s.toml", messages), s) << text;
    EXPECT_TRUE(messages.empty()) << messages.front();
  }
}

// A number that is not finite, or beyond any float, is refused with its line and key; the
// default stays and the file written back reads again.
TEST(SettingsFile, NonFiniteNumbersAreRefusedAndTheDefaultKept) {
  // 1e300 and -1e39 are finite as doubles but beyond the largest float, about 3.4e38. They are not
  // treated like 7, which is moved to the bound of 1.0: here the default 0.8 stays.
  for (const char* value : {"nan", "inf", "-inf", "1e300", "-1e39"}) {
    SCOPED_TRACE(value);
    std::vector<std::string> messages;
    const PlayerSettings s = app::parseSettings(
        std::string("[sound]\neffects_volume = 0.5\nmusic_volume = ") + value + "\n", "s.toml",
        messages);
    // The valid effects_volume on the line before must survive, so one refused number costs only
    // its own key.
    PlayerSettings expected;
    expected.effectsVolume = 0.5f;
    EXPECT_EQ(s, expected);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("s.toml:3: [sound] music_volume = ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("; using the default 0.8"), std::string::npos) << messages[0];
    messages.clear();
    EXPECT_EQ(app::parseSettings(app::settingsFileText(s), "s.toml", messages), s);
    EXPECT_TRUE(messages.empty());
  }
}

TEST(SettingsFile, ManyUnknownKeysGiveAFewLinesAndACount) {
  std::string text = "[sound]\n";
  for (int i = 0; i < 100000; ++i) text += "k" + std::to_string(i) + "=0\n";
  // The text is 888898 bytes, under the 1048576 that a settings file may have, so the size limit
  // plays no part. Of 100000 unknown keys 20 get a line of their own and one last line counts the
  // other 99980.
  ASSERT_LT(text.size(), std::size_t{1} << 20);
  std::vector<std::string> messages;
  EXPECT_EQ(app::parseSettings(text, "s.toml", messages), PlayerSettings{});
  ASSERT_EQ(messages.size(), devices::kConfigMessages + 1);
  EXPECT_EQ(messages.back(), "s.toml: 99980 more problems not shown");
}

// settings.toml that is no regular file is refused with a message naming it and left alone;
// a link planted where the temporary file used to go is never written through.
TEST(SettingsFile, HostileSettingsFilesAreRefusedWithAMessage) {
  test::TempDir dir;
  const auto file = dir.path() / "settings.toml";
  // Each entry puts something unusable at the settings path and names the reason expected in the
  // message. An empty reason marks the case that can be read but fails in the parser, whose
  // message has another form.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { std::filesystem::create_directories(file / "x"); }, "a folder, not a regular file"},
      {[&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "a named pipe, not a regular file"},
      {[&] { std::filesystem::create_symlink("/dev/zero", file); }, "a device, not a regular file"},
      {[&] {
         std::ofstream{file};
         // Extends the empty file without writing data, so on most file systems the 2 GB take up
         // hardly any disk space.
         std::filesystem::resize_file(file, 2'000'000'000ULL);
       },
       "a file of 2000000000 bytes, over the limit of 1048576 bytes"},
      {[&] {
         // The key has 150001 parts in about 300 KB, small enough to pass the size limit and so
         // reach the parser, whose own limit is 16 parts.
         std::ofstream out(file);
         out << "a";
         for (int i = 0; i < 150000; ++i) out << ".a";
         out << " = 1\n";
       },
       ""},  // reads, but does not parse
  };
  for (const auto& [make, reason] : cases) {
    SCOPED_TRACE(reason);
    // Removes what the case before left, as mkfifo and create_symlink fail on an existing path.
    // For a link this removes the link, not its target.
    std::filesystem::remove_all(file);
    make();
    std::vector<std::string> messages;
    EXPECT_EQ(app::loadSettings(file, messages), PlayerSettings{});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], reason.empty()
                               ? file.string() +
                                     ":1: a key of more than 16 dotted parts (the limit); "
                                     "using the default settings"
                               : "settings: cannot read " + file.string() + ": " + reason +
                                     "; using the default settings");
  }

  std::filesystem::remove_all(file);
  std::ofstream(dir.path() / "victim") << "precious";
  // The link sits beside the settings file under the same name plus .tmp. The load must still
  // write its defaults, and the text of victim must be unchanged afterwards.
  std::filesystem::create_symlink(dir.path() / "victim", file.string() + ".tmp");
  std::vector<std::string> messages;
  EXPECT_EQ(app::loadSettings(file, messages), PlayerSettings{});
  EXPECT_EQ(messages,
            std::vector<std::string>{"settings: wrote the default settings to " + file.string()});
  EXPECT_EQ(readFile(dir.path() / "victim"), "precious");
  EXPECT_EQ(readFile(file), app::settingsFileText({}));
}

// The menu scene with its intro skipped and the settings panel open; the window's settings
// keep their files in a fresh folder.
class SettingsPanel : public test::GameTest {
 protected:
  // The order matters: the component types are registered before the scene that uses them is
  // loaded, the settings start on the loaded scene, and only then are the buttons pressed that
  // skip the intro and open the panel. The last frame lets the panel bring its labels up to date.
  // EXPECT is used since ASSERT cannot return from a constructor.
  SettingsPanel()
      : settings(dir.path() / "settings.toml", dir.path() / "input.toml",
                 devices::defaultBindings()) {
    registerEngineComponents(engine.registry());
    registerGameComponents(engine.registry());
    std::string error;
    EXPECT_TRUE(engine.loadSceneNow("MainMenu", error)) << error;
    settings.start(engine, {});
    press("/Canvas/Intro/SkipButton");
    press(kItems + "/MainPanel/SettingsButton");
    engine.frame();
  }
  static EngineConfig config() {
    EngineConfig c;
    c.scenesDir = VELLICOR_SCENES_DIR;
    return c;
  }
  GameObject& at(const std::string& path) {
    GameObject* o = engine.scene()->findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Goes through pressButton instead of calling the button's action, so a press that does not
  // count as a click fails the test. An ASSERT here ends only this helper; the calling test goes
  // on.
  void press(const std::string& path) {
    Button* b = at(path).get<Button>();
    ASSERT_NE(b, nullptr) << path;
    ASSERT_EQ(pressButton(engine, *b), PressOutcome::Clicked) << path;
  }
  std::string label(const std::string& path) { return at(path).get<Button>()->label; }
  std::string text(const std::string& path) { return at(path).get<Text>()->text; }

  const std::string kItems = "/Canvas/MainMenuItems";
  const std::string kPanel = kItems + "/SettingsPanel";
  const std::string kControls = kItems + "/ControlsPanel";
  // Members are built in the order declared: dir and engine have to stand before settings, whose
  // constructor takes its file paths from dir, and kItems before the two paths made from it.
  test::TempDir dir;
  Engine engine{config()};
  app::WindowSettings settings;
  std::vector<std::string> messages;
};

TEST_F(SettingsPanel, EachControlChangesItsSettingAtOnceAndTheFileKeepsIt) {
  // Music starts at 80 % and moves by 10, so two presses reach 100 % and the third changes
  // nothing. Effects drops from 100 to 90 %, and the sensitivity pressed later rises from 100 to
  // 125 %.
  EXPECT_EQ(text(kPanel + "/Music/Value"), "80 %");
  EXPECT_EQ(label(kPanel + "/FullscreenButton"), "Fullscreen: Off");
  press(kPanel + "/Music/More");
  press(kPanel + "/Music/More");
  press(kPanel + "/Music/More");  // stops at 100 %
  press(kPanel + "/Effects/Less");
  press(kPanel + "/UiScale/Less");
  press(kPanel + "/UiScale/Less");  // stops at 75 %
  press(kPanel + "/FullscreenButton");
  press(kPanel + "/ContrastButton");
  engine.frame();
  EXPECT_EQ(text(kPanel + "/Music/Value"), "100 %");
  EXPECT_FLOAT_EQ(at(kPanel + "/Effects/Frame/Bar").get<Image>()->fill(), 0.9f);
  EXPECT_EQ(text(kPanel + "/UiScale/Value"), "75 %");
  EXPECT_EQ(label(kPanel + "/FullscreenButton"), "Fullscreen: On");
  press(kPanel + "/ControlsButton");
  press(kControls + "/Sensitivity/More");
  press(kControls + "/InvertButton");
  press(kControls + "/SteeringButton");
  engine.frame();

  const PlayerSettings& v = engine.playerSettings().values;
  EXPECT_FLOAT_EQ(v.musicVolume, 1.0f);
  EXPECT_FLOAT_EQ(v.effectsVolume, 0.9f);
  EXPECT_FLOAT_EQ(v.uiScale, 0.75f);
  EXPECT_TRUE(v.fullscreen);
  EXPECT_TRUE(v.highContrast);
  EXPECT_TRUE(v.invertLook);
  EXPECT_FLOAT_EQ(v.mouseSensitivity, 1.25f);
  EXPECT_EQ(label(kControls + "/InvertButton"), "Inverted look: On");
  EXPECT_TRUE(v.turnSteering);
  EXPECT_EQ(label(kControls + "/SteeringButton"), "Turn-in-place steering: On");
  EXPECT_EQ(text(kControls + "/Sensitivity/Value"), "125 %");

  // What the window applies from the values, and the file it writes.
  ASSERT_TRUE(settings.takeChange(engine, messages));
  EXPECT_FALSE(settings.takeChange(engine, messages));  // once per change
  const audio::MixerVolumes mix = app::mixerVolumes(v);
  // The music flag picks the group whose volume applies. music gets the full music level, 1.0;
  // bite has its own volume of 0.5 times the effects level of 0.9, which gives 0.45.
  AudioSource music, bite;
  music.music = true;
  bite.volume = 0.5f;
  EXPECT_FLOAT_EQ(audio::sourceGain(music, mix), 1.0f);
  EXPECT_FLOAT_EQ(audio::sourceGain(bite, mix), 0.45f);
  const devices::Bindings look = app::lookBindings(devices::defaultBindings(), v);
  EXPECT_FLOAT_EQ(look.mouseSensitivity, devices::defaultBindings().mouseSensitivity * 1.25f);
  EXPECT_TRUE(look.invertMouseY);
  EXPECT_EQ(app::parseSettings(readFile(dir.path() / "settings.toml"), "s", messages), v);
  EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsPanel, TheMenusQualityAndSoundControlsTakeEffectAtOnce) {
  // The renderer reads the application's quality level every frame, the mixer its master volume
  // (which the game sets from its sound choice), and MainStart applies the stored ones.
  EXPECT_EQ(engine.application().qualityLevel(), 1);
  press(kPanel + "/HighButton");
  EXPECT_EQ(engine.application().qualityLevel(), 3);
  // The gain before the press is the baseline: it must go from 1 to 0 and back, and the menu music
  // must stop and start with it.
  EXPECT_FLOAT_EQ(audio::masterGain(engine), 1.0f);
  auto* music = at("/MenuMusic").get<AudioSource>();
  ASSERT_TRUE(music->music);  // the menu music is the music group; everything else effects
  press(kPanel + "/SoundOffButton");
  EXPECT_FLOAT_EQ(audio::masterGain(engine), 0.0f);
  EXPECT_FALSE(music->isPlaying());
  press(kPanel + "/SoundOnButton");
  EXPECT_FLOAT_EQ(audio::masterGain(engine), 1.0f);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(SettingsPanel, AKeyControlTakesTheNextKeyAndWritesTheBindingsFile) {
  press(kPanel + "/ControlsButton");
  const std::string forward = kControls + "/Keys/ForwardKey";
  EXPECT_EQ(label(forward), "Move up: W");
  press(forward);
  engine.frame();
  EXPECT_TRUE(app::WindowSettings::awaitingKey(engine));
  EXPECT_EQ(label(forward), "Move up: press a key");
  // Space was the attack's: the attack gets W in its place.
  ASSERT_TRUE(settings.takeKey(engine, "Space", messages));
  engine.frame();
  EXPECT_FALSE(app::WindowSettings::awaitingKey(engine));
  EXPECT_EQ(label(forward), "Move up: Space");
  EXPECT_EQ(label(kControls + "/Keys/AttackKey"), "Attack: W");
  std::vector<std::string> read;
  const devices::Bindings b = devices::loadBindings(dir.path() / "input.toml", read);
  EXPECT_TRUE(read.empty()) << read.front();
  // Only the first key of each action changes. Forward takes Space and Attack gets the W that
  // Forward gave up, while their second keys, Up and Mouse1, stay.
  EXPECT_EQ(b.keys.at("Forward"), (std::vector<std::string>{"Space", "Up"}));
  EXPECT_EQ(b.keys.at("Attack"), (std::vector<std::string>{"W", "Mouse1"}));

  // Esc cancels, as does leaving the panel; neither touches the file.
  const std::string before = readFile(dir.path() / "input.toml");
  press(kControls + "/Keys/PauseKey");
  // takeKey returns true because the panel was waiting and used the key up, though Escape becomes
  // no binding.
  ASSERT_TRUE(settings.takeKey(engine, "Escape", messages));
  EXPECT_FALSE(app::WindowSettings::awaitingKey(engine));
  press(kControls + "/Keys/PauseKey");
  press(kControls + "/BackButton");
  EXPECT_FALSE(app::WindowSettings::awaitingKey(engine));
  // Nothing waits for a key after Back, so K is not taken and takeKey returns false.
  EXPECT_FALSE(settings.takeKey(engine, "K", messages));
  EXPECT_EQ(readFile(dir.path() / "input.toml"), before);
}

TEST_F(SettingsPanel, TheUiScaleCanAlwaysBeSteppedBackDown) {
  // At the largest scale the scale's own controls stay on screen and no other control of the
  // panel covers them.
  UiLayout layout;
  for (auto [w, h] : {std::pair{1280.f, 720.f}, std::pair{800.f, 600.f}}) {
    layout.update(*engine.scene(), w, h, kUiScaleRange.max);
    for (const char* name : {"/UiScale/Less", "/UiScale/More"}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(w));
      // Looked up again after each update, since the rectangles belong to the window size just
      // laid out.
      const UiNode* n = layout.find(at(kPanel + name));
      ASSERT_NE(n, nullptr);
      EXPECT_TRUE(n->rect.inside(layout.canvas()));
      for (const UiNode& other : layout.nodes()) {
        // Leaves out the control itself, nodes not shown, nodes without a Button and those whose
        // path does not start with the panel's. What remains are the buttons that could cover the
        // scale control.
        if (&other == n || !other.shown || other.object->get<Button>() == nullptr ||
            other.object->path().rfind(kPanel, 0) != 0)
          continue;
        EXPECT_FALSE(other.rect.overlaps(n->rect)) << other.object->path();
      }
    }
  }
}

}  // namespace
}  // namespace vel

// The window's devices without a display: the bindings file, sound files, the clip an
// animator chooses and the land under the physics.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio_system.h"
#include "engine/input/input_bindings.h"
#include "engine/render/pose.h"
#include "engine/render/world.h"
#include "platform/components/animator.h"
#include "tests/support/temp_dir.h"

namespace vel {
namespace {

using devices::Bindings;
using devices::parseBindings;

TEST(InputBindings, TheDefaultFileParsesToTheDefaults) {
  std::vector<std::string> messages;
  const Bindings b = parseBindings(devices::defaultBindingsFile(), "input.toml", messages);
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(b.keys, devices::defaultBindings().keys);
  EXPECT_EQ(b.pad, devices::defaultBindings().pad);
  EXPECT_EQ(b.keys.at("Attack"), (std::vector<std::string>{"Space", "Mouse1"}));
}

TEST(InputBindings, FaultsAreReportedWithTheirLineAndLeaveDefaults) {
  struct Case {
    const char* text;
    const char* expectLine;
    const char* action;  // keeps its default
  };
  const Case cases[] = {
      {"[keys]\nAttack = [\"Space\"\n", "input.toml:2", "Attack"},  // syntax
      {"[keys]\nPick = [\"E\"]\nAttack = [\"Spacebar\"]\n", "input.toml:3",
       "Attack"},                                                          // unknown key
      {"[keys]\n\nAttack = \"Space\"\n", "input.toml:3", "Attack"},        // not a list
      {"[gamepad]\nAttack = [\"Triangle\"]\n", "input.toml:2", "Attack"},  // unknown button
  };
  for (const Case& c : cases) {
    std::vector<std::string> messages;
    const Bindings b = parseBindings(c.text, "input.toml", messages);
    ASSERT_FALSE(messages.empty()) << c.text;
    // rfind with start position 0 can match only at the very beginning, so this checks that the
    // message starts with file and line.
    EXPECT_EQ(messages[0].rfind(c.expectLine, 0), 0u) << messages[0];
    EXPECT_EQ(b.keys.at(c.action), devices::defaultBindings().keys.at(c.action)) << c.text;
    // Keys and pad are both compared, so a fault in one section must not disturb the same action
    // in the other.
    EXPECT_EQ(b.pad.at(c.action), devices::defaultBindings().pad.at(c.action)) << c.text;
  }
}

TEST(InputBindings, AValidEntryReplacesItsDefaultAndAMissingFileIsWritten) {
  std::vector<std::string> messages;
  const Bindings b =
      parseBindings("[keys]\nAttack = [\"J\", \"F5\"]\n[mouse]\ninvert_y = true\n", "f", messages);
  EXPECT_TRUE(messages.empty());
  // The new list replaces the old one rather than extending it: Space and Mouse1 are gone.
  EXPECT_EQ(b.keys.at("Attack"), (std::vector<std::string>{"J", "F5"}));
  EXPECT_EQ(b.keys.at("Pick"), devices::defaultBindings().keys.at("Pick"));
  EXPECT_TRUE(b.invertMouseY);

  test::TempDir dir;
  const auto file = dir.path() / "vellicor" / "input.toml";
  messages.clear();
  // The test does not create the "vellicor" folder, so loading has to make it as well as the file.
  devices::loadBindings(file, messages);
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, devices::defaultBindingsFile());
}

TEST(SoundFiles, EveryGeneratedClipReadsAndBrokenFilesAreRefused) {
  const std::filesystem::path sounds = std::filesystem::path(VELLICOR_ASSETS_DIR) / "sounds";
  int clips = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sounds)) {
    audio::WavData wav;
    std::string error;
    // Every entry of the folder must be a readable clip, so a stray file of another kind fails
    // here.
    ASSERT_TRUE(audio::readWav(entry.path(), wav, error)) << entry.path() << ": " << error;
    EXPECT_EQ(wav.channels, 1);
    EXPECT_GT(wav.samples.size(), 1000u);
    ++clips;
  }
  EXPECT_GE(clips, 10);

  test::TempDir dir;
  std::ifstream good(sounds / "coin.wav", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
  // Three ways to be broken: cut off inside the header, cut off inside the data, and no real
  // chunk. In the last, the 12-byte preamble is followed by "not " as chunk id and "a ch" as its
  // size, with just three bytes left to satisfy it.
  const std::pair<std::string, std::string> broken[] = {
      {"short.wav", bytes.substr(0, 8)},
      {"cut.wav", bytes.substr(0, 60)},  // the data chunk runs past the end
      {"text.wav", "RIFF....WAVEnot a chunk"},
  };
  for (const auto& [name, content] : broken) {
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // readWav opens it.
    std::ofstream(dir.path() / name, std::ios::binary) << content;
    audio::WavData wav;
    std::string error;
    EXPECT_FALSE(audio::readWav(dir.path() / name, wav, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

// The animator state (the engine's rule) picks the clip; a still "Idle" animal that moves walks.
TEST(AnimationClips, TheAnimatorsStateChoosesTheClip) {
  using render::ClipKind;
  struct Case {
    std::vector<std::string> flags;
    float speed;
    ClipKind expect;
  };
  // With no flags the speed decides: 0, 2 and 9 give Idle, Walk and Run. Flags outrank speed, so
  // Rest at speed 3 still rests. Among flags in these cases, death beats fighting, fighting beats
  // moving, and moving beats both Rest and Walk.
  const Case cases[] = {
      {{}, 0, ClipKind::Idle},
      {{}, 2, ClipKind::Walk},
      {{}, 9, ClipKind::Run},
      {{"Moving"}, 0, ClipKind::Run},
      {{"Moving", "Walk"}, 0, ClipKind::Run},
      {{"Walk"}, 0, ClipKind::Walk},
      {{"Sniff"}, 0, ClipKind::Sniff},
      {{"Rest"}, 3, ClipKind::Rest},
      {{"Rest", "Moving"}, 3, ClipKind::Run},
      {{"Fighting", "Moving"}, 3, ClipKind::Attack},
      {{"Attack"}, 0, ClipKind::Attack},
      {{"Dead", "Fighting"}, 0, ClipKind::Die},
      {{"Death"}, 0, ClipKind::Die},
  };
  for (const Case& c : cases) {
    Animator a;
    for (const auto& f : c.flags) a.setBool(f, true);
    EXPECT_EQ(render::chooseClip(&a, c.speed), c.expect)
        << c.flags.size() << " flags, speed " << c.speed;
  }
  // A missing animator is valid input; at speed 0 it gives the same clip as one without flags.
  EXPECT_EQ(render::chooseClip(nullptr, 0), ClipKind::Idle);
}

TEST(Land, FlatWherePlayHappensHillsBeyondAndTheScatterIsSeeded) {
  // The heights must be exactly zero, out to the corners at x = 500 and z = 300, not merely close
  // to it.
  for (float x : {-500.0f, -180.0f, 0.0f, 360.0f, 500.0f})
    for (float z : {-300.0f, -210.0f, 0.0f, 150.0f, 300.0f})
      EXPECT_EQ(render::groundHeight(x, z), 0.0f);
  EXPECT_GT(render::groundHeight(900, 0), 5.0f);
  EXPECT_GT(render::groundHeight(0, -800), 5.0f);
  EXPECT_LT(render::groundHeight(0, 380), render::kWaterLevel);  // the lake's bed

  const auto a = render::scatter(7), b = render::scatter(7), c = render::scatter(8);
  ASSERT_GT(a.size(), 1000u);
  ASSERT_EQ(a.size(), b.size());
  // Positions are compared exactly: the same seed must repeat the whole scatter, in the same
  // order.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
  // Another seed may differ in count or in the first position. Comparing sizes first also keeps
  // c[0] from being read when c is empty.
  EXPECT_FALSE(a.size() == c.size() && a[0].position == c[0].position);
  // Nothing grows at a level's centre or on a start pose.
  for (const auto& s : a)
    for (int i = -2; i <= 2; ++i)
      for (int j = -1; j <= 1; ++j) {
        // The loops cover 15 centres, x from -360 to 360 and z from -180 to 180 in steps of 180.
        // Height is dropped, so the 20 units are measured along the ground.
        const Vec3 centre{i * 180.0f, 0, j * 180.0f};
        EXPECT_GT(distance(Vec3{s.position.x, 0, s.position.z}, centre), 20.0f);
      }
}

}  // namespace
}  // namespace vel

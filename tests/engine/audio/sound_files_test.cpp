// Sound files without a device: every generated clip reads, broken files are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "engine/audio/audio_system.h"
#include "tests/support/temp_dir.h"

namespace vel {
namespace {

// Reads each entry of the sounds folder as a mono clip of more than 1000 samples, then writes
// damaged files to a temporary folder and expects each to be refused with an error text. Two of
// them are cut from a real clip, so that only their length is wrong.
TEST(SoundFiles, EveryGeneratedClipReadsAndBrokenFilesAreRefused) {
  const std::filesystem::path sounds = std::filesystem::path(VELLICOR_ASSETS_DIR) / "sounds";
  int clips = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sounds)) {
    audio::WavData wav;
    std::string error;
    ASSERT_TRUE(audio::readWav(entry.path(), wav, error)) << entry.path() << ": " << error;
    EXPECT_EQ(wav.channels, 1);
    EXPECT_GT(wav.samples.size(), 1000u);
    ++clips;
  }
  // Without a minimum, an empty folder would pass with nothing checked.
  EXPECT_GE(clips, 10);

  test::TempDir dir;
  std::ifstream good(sounds / "coin.wav", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
  const std::pair<std::string, std::string> broken[] = {
      {"short.wav", bytes.substr(0, 8)},
      {"cut.wav", bytes.substr(0, 60)},  // the data chunk runs past the end
      {"text.wav", "RIFF....WAVEnot a chunk"},
  };
  for (const auto& [name, content] : broken) {
    std::ofstream(dir.path() / name, std::ios::binary) << content;
    audio::WavData wav;
    std::string error;
    EXPECT_FALSE(audio::readWav(dir.path() / name, wav, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

}  // namespace
}  // namespace vel

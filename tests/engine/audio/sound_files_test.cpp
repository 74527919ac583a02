// Sound files without a device: every generated clip reads, broken files are refused, and
// every clip a scene names has its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "engine/audio/audio_system.h"
#include "tests/support/temp_dir.h"

namespace vel {
namespace {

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
  EXPECT_GE(clips, 10);

  test::TempDir dir;
  std::ifstream good(sounds / "coin.wav", std::ios::binary);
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

// Every "clip" in every scene and prefab file, at any depth.
void collectClips(const nlohmann::json& j, std::set<std::string>& clips) {
  if (j.is_object()) {
    for (const auto& [key, value] : j.items()) {
      if (key == "clip" && value.is_string()) clips.insert(value.get<std::string>());
      collectClips(value, clips);
    }
  } else if (j.is_array()) {
    for (const auto& value : j) collectClips(value, clips);
  }
}

// A clip with no file plays nothing, silently (the menu's music did so once).
TEST(SoundFiles, EveryClipTheScenesNameHasItsFile) {
  std::set<std::string> clips;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VELLICOR_SCENES_DIR)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    collectClips(nlohmann::json::parse(in), clips);
  }
  EXPECT_GE(clips.size(), 20u);
  const std::filesystem::path sounds = std::filesystem::path(VELLICOR_ASSETS_DIR) / "sounds";
  for (const std::string& clip : clips)
    EXPECT_TRUE(std::filesystem::is_regular_file(sounds / (clip + ".wav")))
        << "a scene names the clip \"" << clip << "\", which has no file in " << sounds;
  EXPECT_EQ(clips.count("menu_music"), 1u) << "the menu's music";
}

}  // namespace
}  // namespace vel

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

// The regression inputs of the sound fuzz target: the good ones read as whole 16-bit frames,
// each broken one is refused with what is wrong.
TEST(SoundFiles, HostileFilesAreRefusedWithWhatIsWrong) {
  const std::filesystem::path seeds =
      std::filesystem::path(VELLICOR_SCENES_DIR).parent_path() / "fuzz" / "seeds" / "sound";
  auto parse = [&](const char* name, audio::WavData& wav, std::string& error) {
    std::ifstream in(seeds / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << name;
    return audio::parseWav(bytes, wav, error);
  };
  const struct {
    const char* file;
    int channels;
    std::size_t sampleBytes;
  } good[] = {
      {"mono16.wav", 1, 16},
      {"stereo8.wav", 2, 32},              // 8-bit samples become 16-bit
      {"odd-chunk-then-data.wav", 1, 16},  // an odd chunk is padded to an even size
  };
  for (const auto& g : good) {
    audio::WavData wav;
    std::string error;
    EXPECT_TRUE(parse(g.file, wav, error)) << g.file << ": " << error;
    EXPECT_EQ(wav.channels, g.channels) << g.file;
    EXPECT_EQ(wav.samples.size(), g.sampleBytes) << g.file;
  }
  const std::pair<const char*, const char*> broken[] = {
      {"chunk-size-wraps.wav", "a chunk runs past the end of the file"},
      {"data-before-format.wav", "the sound data comes before its format"},
      {"no-channels.wav", "unsupported format: 0 channels"},
      {"seven-channels.wav", "unsupported format: 7 channels"},
      {"24-bit.wav", "of 24 bits"},
      {"zero-rate.wav", "at 0 Hz"},
      {"huge-rate.wav", "at 4000000000 Hz"},
      {"short-format.wav", "a format chunk of 8 bytes"},
      {"half-frame.wav", "no sound data"},  // three bytes: less than one stereo frame
      {"not-pcm.wav", "not PCM"},
  };
  for (const auto& [name, says] : broken) {
    audio::WavData wav;
    std::string error;
    EXPECT_FALSE(parse(name, wav, error)) << name;
    EXPECT_NE(error.find(says), std::string::npos) << name << ": " << error;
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

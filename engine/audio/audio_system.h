// Plays the scene's AudioSources through OpenAL: each source gets a voice when it starts
// playing, with its clip (assets/sounds/<clip>.wav), loop flag and volume. Sources marked `flat`
// (music, stings, interface sounds) play as they are; all others are placed in 3D at their
// object's position, heard from the listener's pose. Two volume groups set the
// sources' levels: music (sources marked `music`, the menu music) and effects (all others). The
// master volume the game sets (its sound setting) scales both.
// Without a sound device (a server, CI) everything stays silent after one info line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/engine_system.h"
#include "platform/math.h"

namespace vel {
class Engine;
class AudioSource;
}  // namespace vel

namespace vel::audio {

// A WAV file's samples as 16-bit PCM.
struct WavData {
  int channels = 0;
  int rate = 0;
  std::string samples;  // raw little-endian 16-bit frames
};
// The most a clip may hold once converted to 16-bit samples (six minutes of stereo at 44.1 kHz),
// and the sample rates it may play at.
constexpr std::size_t kMaxWavSampleBytes = 64u << 20;
constexpr int kMinWavRate = 1000, kMaxWavRate = 192000;
// Reads a PCM WAV file (8 or 16 bit, mono or stereo); false with `error` saying why.
bool readWav(const std::filesystem::path& file, WavData& out, std::string& error);
// The same for a WAV file's bytes: every chunk size is checked against the bytes there are.
bool parseWav(std::string_view bytes, WavData& out, std::string& error);

// The player's levels of the two volume groups, 0..1.
struct MixerVolumes {
  float music = 1;
  float effects = 1;
};

// The gain a source plays at: its own volume times its group's.
float sourceGain(const AudioSource& source, const MixerVolumes& volumes);
// The listener's gain: the master volume the game sets through the application (0: muted).
float masterGain(Engine& engine);

// The mixer as an engine system: it runs in the present phase, once per displayed frame, and
// hears the scene from the current camera.
class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(std::filesystem::path soundsDir);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool active() const { return context_ != nullptr; }
  std::string_view name() const override { return "audio"; }
  SystemPhase phase() const override { return SystemPhase::Present; }
  void run(Engine& engine) override;
  // Brings the voices in line with the scene's sources, heard from `listener`.
  void update(Engine& engine, Vec3 listener, Quat listenerTurn);
  int voices() const { return static_cast<int>(voices_.size()); }
  // Takes effect with the next update.
  void setVolumes(const MixerVolumes& v) { volumes_ = v; }
  const MixerVolumes& volumes() const { return volumes_; }

 private:
  struct Voice {
    unsigned source = 0;
    int playCount = -1;
    bool seen = false;
    bool ended = false;  // the clip played out and the source was told
  };
  unsigned bufferFor(const std::string& clip);
  void release(Voice& v);

  std::filesystem::path soundsDir_;
  MixerVolumes volumes_;
  void* device_ = nullptr;
  void* context_ = nullptr;
  std::map<std::string, unsigned, std::less<>> buffers_;  // 0: no such clip
  std::unordered_map<const AudioSource*, Voice> voices_;
};

}  // namespace vel::audio

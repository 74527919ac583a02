/*
 * Decodes WAV clips to 16-bit PCM and drives OpenAL so that what is heard follows the scene's
 * sources. Each displayed frame `run` takes the listener's pose from the current camera and
 * `update` reconciles the voice map with the scene: it marks the voices still wanted, starts,
 * pauses or stops them by their source's state, then releases the unmarked ones. Clips are loaded
 * on first use and cached by name, failures included. If no context could be opened in the
 * constructor, `context_` stays null and updates do nothing.
 */
#include "engine/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/files/data_files.h"
#include "platform/components/audio_source.h"
#include "platform/components/camera.h"
#include "platform/log.h"
#include "platform/object.h"

namespace vel::audio {

namespace {

// Little-endian whatever the host's byte order: the loop starts at the highest byte, so bytes 44
// AC 00 00 give 44100. The caller must make sure four bytes exist at `at`.
std::uint32_t u32(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k)
    v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]);
  return v;
}

std::uint16_t u16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                    (static_cast<unsigned char>(s[at + 1]) << 8));
}

}  // namespace

bool readWav(const std::filesystem::path& file, WavData& out, std::string& error) {
  std::string data;
  if (files::readFile(file, files::FileKind::sound, data, error) != files::Read::ok) return false;
  return parseWav(data, out, error);
}

// Walks the chunks and returns at the first data chunk, which must follow a format chunk. On
// failure `out` may already hold the channels or rate of the format read so far.
bool parseWav(std::string_view data, WavData& out, std::string& error) {
  if (data.size() < 12 || data.substr(0, 4) != "RIFF" || data.substr(8, 4) != "WAVE") {
    error = "not a WAV file";
    return false;
  }
  int bits = 0;
  bool haveFormat = false;
  // `at` never exceeds the data's size here, so the unsigned subtraction cannot wrap, and eight
  // bytes remain for the chunk's id and size.
  for (std::size_t at = 12; data.size() - at >= 8;) {
    const std::string_view id = data.substr(at, 4);
    const std::size_t size = u32(data, at + 4);
    const std::size_t body = at + 8;
    // Compared with what is left rather than as `body + size`, so a huge declared size cannot
    // overflow its way past the check.
    if (size > data.size() - body) {
      error = "a chunk runs past the end of the file";
      return false;
    }
    if (id == "fmt ") {
      if (size < 16) {
        error = "a format chunk of " + std::to_string(size) + " bytes";
        return false;
      }
      if (u16(data, body) != 1) {
        error = "not PCM";
        return false;
      }
      const std::uint32_t rate = u32(data, body + 4);
      out.channels = u16(data, body + 2);
      bits = u16(data, body + 14);
      // The rate is still unsigned here, so a value too large for an int is refused before the
      // cast below.
      if ((bits != 8 && bits != 16) || (out.channels != 1 && out.channels != 2) ||
          rate < kMinWavRate || rate > kMaxWavRate) {
        error = "unsupported format: " + std::to_string(out.channels) + " channels of " +
                std::to_string(bits) + " bits at " + std::to_string(rate) +
                " Hz (8 or 16 bit, mono or stereo, " + std::to_string(kMinWavRate) + " to " +
                std::to_string(kMaxWavRate) + " Hz)";
        return false;
      }
      out.rate = static_cast<int>(rate);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        error = "the sound data comes before its format";
        return false;
      }
      // Whole frames only: a frame is one sample per channel.
      const std::size_t frameBytes = static_cast<std::size_t>(out.channels) * (bits / 8);
      // A trailing partial frame is dropped: 10 bytes of 16-bit stereo make 2 frames of 4 bytes,
      // and 2 bytes are left out.
      const std::size_t frames = size / frameBytes;
      if (frames == 0) {
        error = "no sound data";
        return false;
      }
      // The limit counts converted samples, two bytes each, so 8-bit data reaches it at half the
      // file size. For stereo it is 64 MiB / 4 = 16777216 frames.
      if (frames > kMaxWavSampleBytes / (2 * static_cast<std::size_t>(out.channels))) {
        error = "longer than " + std::to_string(kMaxWavSampleBytes >> 20) + " MiB of samples";
        return false;
      }
      if (bits == 16) {
        out.samples.assign(data.substr(body, frames * frameBytes));
      } else {
        const std::size_t n = frames * frameBytes;
        out.samples.resize(n * 2);
        for (std::size_t i = 0; i < n; ++i) {
          // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
          // and 255 becomes 32512.
          const auto v = static_cast<std::int16_t>(
              (static_cast<int>(static_cast<unsigned char>(data[body + i])) - 128) * 256);
          std::memcpy(&out.samples[i * 2], &v, 2);
        }
      }
      return true;
    }
    // Chunks are padded to an even size; the padding byte may be missing at the very end.
    at = body + size + (size & 1);
    // An odd last chunk without its padding byte puts `at` one past the end; going on would wrap
    // the subtraction in the loop's condition.
    if (at > data.size()) break;
  }
  error = "no sound data";
  return false;
}

float sourceGain(const AudioSource& source, const MixerVolumes& volumes) {
  const float group = source.music ? volumes.music : volumes.effects;
  return std::max(0.0f, source.volume) * std::clamp(group, 0.0f, 1.0f);
}

namespace {

// The most lines of the device probe's own messages kept in the log.
constexpr std::size_t kProbeLines = 20;

// Runs `probe` with the process's standard error going to a temporary file; returns what was
// written there (at most 16 KB). Without a temporary file the probe writes where it would.
template <class F>
std::string withStderrCaptured(F&& probe) {
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  const int saved = capture != nullptr ? dup(STDERR_FILENO) : -1;
  // The probe runs exactly once on either path, since the caller depends on what it sets.
  if (saved < 0 || dup2(fileno(capture), STDERR_FILENO) < 0) {
    if (saved >= 0) close(saved);
    if (capture != nullptr) std::fclose(capture);
    probe();
    return {};
  }
  probe();
  // Flushed before the descriptor is restored, so that buffered text still lands in the capture.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string said(16 * 1024, '\0');
  std::rewind(capture);
  said.resize(std::fread(said.data(), 1, said.size(), capture));
  std::fclose(capture);
  return said;
}

}  // namespace

float masterGain(Engine& engine) {
  return engine.application().masterVolume();
}

AudioSystem::AudioSystem(std::filesystem::path soundsDir) : soundsDir_(std::move(soundsDir)) {
  // The sound library's own messages about missing devices would repeat ours.
  if (std::getenv("ALSOFT_LOGLEVEL") == nullptr) setenv("ALSOFT_LOGLEVEL", "0", 0);
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Its device back-ends write their probe failures ("cannot find card") straight to the
  // terminal; they go to the log instead.
  const std::string said = withStderrCaptured([&] {
    device = alcOpenDevice(nullptr);
    context = device != nullptr ? alcCreateContext(device, nullptr) : nullptr;
  });
  // Blank lines are not logged but count towards the limit. A last line without a newline ends at
  // the text's end.
  for (std::size_t at = 0, lines = 0; at < said.size() && lines < kProbeLines; ++lines) {
    const std::size_t end = std::min(said.find('\n', at), said.size());
    if (end > at)
      log("sound: the audio library says: " + said.substr(at, end - at), LogLevel::Info);
    at = end + 1;
  }
  // The members are set only after this succeeds, so a failure at any step leaves the system
  // inactive.
  if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
    if (context != nullptr) alcDestroyContext(context);
    if (device != nullptr) alcCloseDevice(device);
    log("sound: no audio device; playing silently", LogLevel::Info);
    return;
  }
  device_ = device;
  context_ = context;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

AudioSystem::~AudioSystem() {
  if (context_ == nullptr) return;
  // Voices go before buffers because OpenAL refuses to delete a buffer still attached to a source.
  // The context is then released before it is destroyed, and the device closes last.
  for (auto& [src, v] : voices_) release(v);
  for (auto& [name, b] : buffers_)
    if (b != 0) alDeleteBuffers(1, &b);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned AudioSystem::bufferFor(const std::string& clip) {
  auto it = buffers_.find(clip);
  if (it != buffers_.end()) return it->second;
  unsigned buffer = 0;
  WavData wav;
  std::string error;
  std::filesystem::path file;
  if (clip.empty()) {
    // A source without a clip stays silent.
  } else if (!files::resolveInside(soundsDir_, clip + ".wav", file, error)) {
    logWarning("sound: refused the clip \"" + clip + "\": " + error);
  } else if (!readWav(file, wav, error)) {
    logWarning("sound: cannot play " + file.string() + ": " + error);
  } else {
    alGenBuffers(1, &buffer);
    alBufferData(buffer, wav.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 wav.samples.data(), static_cast<ALsizei>(wav.samples.size()), wav.rate);
  }
  // Failures are cached as 0 too, so a bad clip is warned about once and not read again every
  // frame.
  buffers_.emplace(clip, buffer);
  return buffer;
}

void AudioSystem::release(Voice& v) {
  if (v.source != 0) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
    v.source = 0;
  }
}

void AudioSystem::run(Engine& engine) {
  Vec3 at;
  Quat turn;
  if (Camera* cam = Camera::current()) {
    at = cam->object().position();
    turn = cam->object().rotation();
  }
  update(engine, at, turn);
}

void AudioSystem::update(Engine& engine, Vec3 listener, Quat turn) {
  if (context_ == nullptr || engine.scene() == nullptr) return;
  alListenerf(AL_GAIN, masterGain(engine));
  alListener3f(AL_POSITION, listener.x, listener.y, -listener.z);
  const Vec3 f = turn.forward(), u = turn.rotate({0, 1, 0});
  // OpenAL's space is right-handed: the world's z is mirrored.
  const float orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
  alListenerfv(AL_ORIENTATION, orientation);

  for (auto& [src, v] : voices_) v.seen = false;
  for (Component* c : engine.scene()->componentsOf(AudioSource::bindings())) {
    auto* s = static_cast<AudioSource*>(c);
    // A stopped source gets no voice of its own, but one that already has a voice goes on, so that
    // the voice is stopped below.
    if (s->state() == AudioSource::State::Stopped && voices_.find(s) == voices_.end()) continue;
    Voice& v = voices_[s];
    v.seen = true;
    if (v.source == 0) {
      // The clip is looked up only while the voice has no OpenAL source; changing `clip` later
      // does not change an existing voice.
      const unsigned buffer = bufferFor(s->clip);
      if (buffer == 0) continue;
      alGenSources(1, &v.source);
      alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
      v.playCount = -1;
      s->setVoice(v.source);
    }
    alSourcei(v.source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_GAIN, sourceGain(*s, volumes_));
    const bool inWorld = !s->flat;
    // A flat source is placed relative to the listener at distance zero, so moving the camera does
    // not change it.
    alSourcei(v.source, AL_SOURCE_RELATIVE, inWorld ? AL_FALSE : AL_TRUE);
    if (inWorld) {
      const Vec3 p = s->object().position();
      alSource3f(v.source, AL_POSITION, p.x, p.y, -p.z);
      // Full gain up to 6 units, then falling with distance under the inverse model: at 12 units
      // it is 6 / 12, half.
      alSourcef(v.source, AL_REFERENCE_DISTANCE, 6.0f);
    } else {
      alSource3f(v.source, AL_POSITION, 0, 0, 0);
    }
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    switch (s->state()) {
      case AudioSource::State::Playing:
        // A new play() starts the clip over; a resumed one continues.
        if (s->playCount() != v.playCount) {
          alSourceRewind(v.source);
          alSourcePlay(v.source);
          v.playCount = s->playCount();
          v.ended = false;
        } else if (state == AL_PAUSED) {
          alSourcePlay(v.source);
        } else if (state == AL_STOPPED && !s->loop && !v.ended) {
          v.ended = true;  // played out: the source stops as the clip did
          s->voiceEnded();
        }
        break;
      case AudioSource::State::Paused:
        if (state == AL_PLAYING) alSourcePause(v.source);
        break;
      case AudioSource::State::Stopped:
        // The voice is kept after stopping, and a later play reuses it.
        if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(v.source);
        break;
    }
  }
  // Voices whose source was not met in this pass are dropped. The key may point to a destroyed
  // source by now, so it must not be dereferenced here.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!it->second.seen) {
      release(it->second);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace vel::audio

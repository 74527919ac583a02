// The WAV reader on any bytes. A read either gives whole 16-bit frames at a rate and channel
// count the mixer plays, or an error; it never crashes or runs out of memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/audio/audio_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vel::audio::WavData wav;
  std::string error;
  if (vel::audio::parseWav({reinterpret_cast<const char*>(data), size}, wav, error)) {
    const bool plays = (wav.channels == 1 || wav.channels == 2) &&
                       wav.rate >= vel::audio::kMinWavRate && wav.rate <= vel::audio::kMaxWavRate &&
                       !wav.samples.empty() && wav.samples.size() % (2 * wav.channels) == 0 &&
                       wav.samples.size() <= vel::audio::kMaxWavSampleBytes;
    if (!plays) std::abort();
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  return 0;
}

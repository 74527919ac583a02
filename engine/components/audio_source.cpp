/*
 * Tracks whether a sound is Stopped, Playing or Paused; no sound is produced here. Activation,
 * deactivation and the bound operations move it between these states. A clip that does not loop
 * ends in one of two ways: voiceEnded() reports it, or, while voice_ is 0, onUpdate() counts the
 * elapsed time against clipLength.
 */
#include "platform/components/audio_source.h"

#include "platform/time.h"

namespace vel {

const ClassBinding& AudioSource::bindings() {
  static const ClassBinding table = BindingBuilder<AudioSource>("AudioSource")
                                        .field("clip", &AudioSource::clip)
                                        .field("loop", &AudioSource::loop)
                                        .field("playOnActivate", &AudioSource::playOnActivate)
                                        .field("volume", &AudioSource::volume)
                                        .field("music", &AudioSource::music)
                                        .field("flat", &AudioSource::flat)
                                        .field("clipLength", &AudioSource::clipLength)
                                        .op("play", &AudioSource::play)
                                        .op("stop", &AudioSource::stop)
                                        .op("pause", &AudioSource::pause)
                                        .build();
  return table;
}

// Playing starts the clip from its beginning, also after a pause.
void AudioSource::play() {
  state_ = State::Playing;
  played_ = 0;
  // Counts restarts too: a play() while already Playing leaves state_ as it was, and only this
  // number changes.
  ++playCount_;
}

void AudioSource::stop() {
  state_ = State::Stopped;
  played_ = 0;
}

void AudioSource::pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::onActivate() {
  if (playOnActivate) play();
}

void AudioSource::onDeactivate() {
  stop();
}

void AudioSource::voiceEnded() {
  // A report that comes after stop() or pause() changes nothing, so a paused clip stays Paused.
  if (state_ == State::Playing && !loop) stop();
}

void AudioSource::onUpdate() {
  if (state_ != State::Playing || loop || voice_ != 0) return;
  played_ += time::deltaTime();
  if (played_ >= clipLength) stop();
}

}  // namespace vel

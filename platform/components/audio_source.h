#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"

namespace vel {

class AudioSource : public Component {
  VEL_COMPONENT(AudioSource)
 public:
  enum class State { Stopped, Playing, Paused };
  std::string clip;  // the sound's name: a mixer plays assets/sounds/<clip>.wav
  bool loop = false;
  bool playOnActivate = false;
  float volume = 1;
  bool music = false;    // a music track: the player's music volume sets its level, else effects
  bool flat = false;     // heard as is (music, stings, interface sounds), not placed in 3D
  float clipLength = 1;  // seconds; headless, a clip that does not loop stops after it

  void play();
  void stop();
  void pause();
  bool isPlaying() const { return state_ == State::Playing; }
  State state() const { return state_; }
  int playCount() const { return playCount_; }

  // The mixer's voice for this source, 0 when none. The audio system owns it: it starts a voice
  // when it sees a new play (`playCount` grew), pauses and stops it with the source's state and
  // calls `voiceEnded` when a clip that does not loop has played out. While a voice is held the
  // mixer, not `clipLength`, decides when the clip ends.
  std::uint32_t voice() const { return voice_; }
  void setVoice(std::uint32_t voice) { voice_ = voice; }
  void voiceEnded();

  void onActivate() override;
  void onUpdate() override;
  void onDeactivate() override;  // a hidden or disabled source falls silent

 private:
  State state_ = State::Stopped;
  float played_ = 0;
  int playCount_ = 0;
  std::uint32_t voice_ = 0;
};

}  // namespace vel

#pragma once

#include <string>

#include "platform/component.h"

namespace vel {

class AudioSource : public Component {
  VEL_COMPONENT(AudioSource)
 public:
  enum class State { Stopped, Playing, Paused };
  std::string clip;
  bool loop = false;
  bool playOnActivate = false;
  float volume = 1;
  float clipLength = 1;  // seconds; a clip that does not loop stops after it

  void play();
  void stop();
  void pause();
  bool isPlaying() const { return state_ == State::Playing; }
  State state() const { return state_; }
  int playCount() const { return playCount_; }

  void onActivate() override;
  void onUpdate() override;
  void onDeactivate() override;  // a hidden or disabled source falls silent

 private:
  State state_ = State::Stopped;
  float played_ = 0;
  int playCount_ = 0;
};

}  // namespace vel

// A text that appears letter by letter each time it is shown: the text it holds then is typed
// again from the start, one letter per `letterPause` seconds. Outside the menu it also reveals
// its OK control, 1 s after typing starts in levels 2 to 4 and 5 s after in the others.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"

namespace vel {
class AudioSource;
class Text;
}  // namespace vel

class TextTyper : public vel::Component {
  VEL_COMPONENT(TextTyper)

 public:
  TextTyper();
  float letterPause = 0.05f;            // scene data: seconds between two letters
  std::string message;                  // the text being typed, taken when typing starts
  vel::Text* textComp = nullptr;        // the Text on the same object, found when typing starts
  vel::AudioSource* MusicBg = nullptr;  // scene data: music that MusicPlay starts
  vel::GameObject* okbutton = nullptr;  // scene data: the text's OK control, hidden until shown
  std::int32_t curentLevel = 1;         // "CurrentLevel", read on start

  void onStart() override;
  void onActivate() override;
  void StartTyping();
  vel::Sequence TypeText();
  void OkBtnActive();
  void MusicPlay();

 private:
  std::uint64_t typingRun_ = 0;  // the latest typing started; an earlier one stops
};

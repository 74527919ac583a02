#include "game/frontend/text_typer.h"

#include <string_view>

#include "game/profile/profile_keys.h"
#include "game/scene_names.h"
#include "platform/components/audio_source.h"
#include "platform/components/text.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/utf8.h"

namespace {

// After activation: lets on-start read the level before the first typing uses it.
constexpr float kStartDelay = 0.001f;
constexpr float kShortOkDelay = 1;  // levels 2 to 4
constexpr float kLongOkDelay = 5;   // every other level

}  // namespace

const vel::ClassBinding& TextTyper::bindings() {
  using T = TextTyper;
  static const vel::ClassBinding table = vel::BindingBuilder<T>("TextTyper")
                                             .field("letterPause", &T::letterPause)
                                             .field("message", &T::message)
                                             .field("textComp", &T::textComp)
                                             .field("MusicBg", &T::MusicBg)
                                             .field("okbutton", &T::okbutton)
                                             .field("curentLevel", &T::curentLevel)
                                             .op("StartTyping", &T::StartTyping)
                                             .op("OkBtnActive", &T::OkBtnActive)
                                             .op("MusicPlay", &T::MusicPlay)
                                             .sequence("TypeText", &T::TypeText)
                                             .build();
  return table;
}

// Made with the scene, so that the room for the text is there before it is first shown (its
// start comes in a frame of play): typing a text of up to 256 bytes allocates nothing.
TextTyper::TextTyper() {
  message.reserve(256);
}

void TextTyper::onStart() {
  curentLevel = keys::read(keys::CurrentLevel);
}

void TextTyper::onActivate() {
  invokeAfter("StartTyping", kStartDelay);
}

void TextTyper::StartTyping() {
  textComp = object().get<vel::Text>();
  if (textComp == nullptr) {
    vel::logWarning("TextTyper on " + object().path() + ": no Text to type");
    return;
  }
  message = textComp->text;
  textComp->text.clear();
  startSequence(TypeText());
  if (vel::scene::currentName() == scenes::Menu) return;
  const bool shortWait = curentLevel >= 2 && curentLevel <= 4;
  invokeAfter("OkBtnActive", shortWait ? kShortOkDelay : kLongOkDelay);
}

vel::Sequence TextTyper::TypeText() {
  // A later start takes over: this one stops, rather than both typing into the same text.
  const std::uint64_t run = ++typingRun_;
  vel::Text* text = textComp;
  if (text == nullptr) co_return;
  for (std::size_t i = 0; i < message.size() && run == typingRun_;) {
    const std::size_t n = vel::utf8::decode(message, i).length;  // never half a letter
    text->text.append(std::string_view(message).substr(i, n));
    i += n;
    co_await vel::waitSeconds(letterPause);
  }
}

void TextTyper::OkBtnActive() {
  vel::show(okbutton);
}

void TextTyper::MusicPlay() {
  if (MusicBg)
    MusicBg->play();
  else
    vel::logWarning("TextTyper on " + object().path() + ": no MusicBg to play");
}

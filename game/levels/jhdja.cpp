/*
 * Plays one of four audio sources per operation, through a shared helper that turns an unset
 * source into a logged warning. The binding table ties the scene's field and operation names to
 * the members, so a caller by name needs these exact strings.
 */
#include "game/levels/jhdja.h"

#include "platform/components/audio_source.h"
#include "platform/log.h"
#include "platform/object.h"

namespace {

// `field` serves only the warning text, so it has to match the member passed as `source`.
void playSource(vel::AudioSource* source, const jhdja& owner, const char* field) {
  if (source != nullptr) {
    source->play();
  } else {
    vel::logWarning("jhdja on " + owner.object().path() + ": " + field + " is not set");
  }
}

}  // namespace

const vel::ClassBinding& jhdja::bindings() {
  // Built on the first call and kept; later calls return the same table.
  static const vel::ClassBinding table = vel::BindingBuilder<jhdja>("jhdja")
                                             .field("three", &jhdja::three)
                                             .field("two", &jhdja::two)
                                             .field("one", &jhdja::one)
                                             .field("start", &jhdja::start)
                                             .op("Three", &jhdja::Three)
                                             .op("Two", &jhdja::Two)
                                             .op("One", &jhdja::One)
                                             .op("sStart", &jhdja::sStart)
                                             .build();
  return table;
}

void jhdja::Three() {
  playSource(three, *this, "three");
}
void jhdja::Two() {
  playSource(two, *this, "two");
}
void jhdja::One() {
  playSource(one, *this, "one");
}
void jhdja::sStart() {
  playSource(start, *this, "start");
}

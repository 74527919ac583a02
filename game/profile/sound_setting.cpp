/*
 * Turns the on/off choice into the profile's inverted number, and that into a master volume.
 */
#include "game/profile/sound_setting.h"

#include "game/profile/profile_keys.h"
#include "platform/services.h"

namespace sound {

void set(bool on) {
  keys::write(keys::Sound, on ? 0 : 1);
  applyStored();
}

void applyStored() {
  vel::application().setMasterVolume(keys::read(keys::Sound) == 1 ? 0.0f : 1.0f);
}

}  // namespace sound

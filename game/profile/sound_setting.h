// The player's sound setting: "Sound" in the profile (0: on, 1: off), applied to the engine's
// mixer as its master volume. Every scene that plays sound applies the stored choice as it
// starts, so a level started straight from the command line is as quiet as the menu.
#pragma once

namespace sound {

// Stores the choice (true: sound on) and applies it.
void set(bool on);
// Applies the stored choice: the master volume is 0 while "Sound" is 1, else 1.
void applyStored();

}  // namespace sound

// Where the game's data lives: the folder holding `scenes/` (and `assets/`).
#pragma once

#include <filesystem>

namespace vel::app {

// An installed program's data folder, found from the program's own place
// (`<prefix>/bin/vellicor` reads `<prefix>/share/vellicor`), so an installed tree may be moved;
// a program run from its build tree falls back to the source tree it was built from.
std::filesystem::path dataDir();

}  // namespace vel::app

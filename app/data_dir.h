// Where the game's data lives: the folder holding `scenes/` (and `assets/`).
#pragma once

#include <filesystem>

namespace vel::app {

// An installed program's data folder, found from the program's own place
// (`<prefix>/bin/vellicor` reads `<prefix>/share/vellicor`), so an installed tree may be moved;
// a program run from its build tree falls back to the source tree it was built from. An
// installed copy whose data folder lacks `scenes/index.json` still gets its own folder, so
// loading names what is missing instead of reading the build tree's scenes.
std::filesystem::path dataDir();

// dataDir() for the program `exe` built in `buildDir` from `sourceDir`.
std::filesystem::path dataDirFor(const std::filesystem::path& exe,
                                 const std::filesystem::path& buildDir,
                                 const std::filesystem::path& sourceDir);

}  // namespace vel::app

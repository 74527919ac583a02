// The first run of the gameplay scene, played headless as a player plays it: the tutorial
// cut-scene, each tutorial prompt read and confirmed through its OK control, and the reload
// into the stored level. The game itself stores "Tutorial" = 1 on the way.
#pragma once

#include <ostream>

namespace vel {
class Engine;
}

namespace vel::app {

// Runs frames of the loaded gameplay scene (with "Tutorial" 0) until the tutorial's reload has
// set the stored level up, printing one line per prompt and press. Returns false, with a line
// on `out`, when the tutorial never appears or never ends.
bool playFirstRun(Engine& engine, std::ostream& out);

}  // namespace vel::app

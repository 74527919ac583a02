// `vellicor play --from-start`: the loading scene and the menu, played headless up to the
// gameplay scene.
#pragma once

#include <cstdint>
#include <ostream>

namespace vel {
class Engine;
}

namespace vel::app {

// Loads "Loading" and runs frames as a player sits through it: the loading texts, the menu's
// intro, the gift chest when it is ready, Play, and the control of `level` (or of the newest
// unlocked level when that one is locked), until the gameplay scene is running. Prints one line
// per change of what the screens show. Returns false, having said why, when the gameplay scene
// is not reached.
bool playFrontEnd(Engine& engine, std::int32_t level, std::ostream& out);

}  // namespace vel::app

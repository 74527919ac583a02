// The headless play job: loads the gameplay scene, confirms the opening screen and the briefing
// as a player would, and prints the heads-up display once per game second together with the
// dialogs and their texts, the kills and the bites, and one closing line saying how the level
// ended and why.
#pragma once

namespace vel {
class Engine;
}

namespace vel::app {

class PlayStore;

// Runs the job in `engine`, whose profile is `store`; `seconds` > 0 bounds it in game seconds.
// Returns the exit status: 0 whenever the level was played, whatever its outcome.
int playLevel(Engine& engine, PlayStore& store, double seconds);

}  // namespace vel::app

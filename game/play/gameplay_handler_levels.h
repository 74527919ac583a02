// What each of the 15 levels asks of the level controller: one row per level (the table in
// gameplay_handler_levels.cpp) with the level's constants and small hooks for the steps that
// differ between levels. The controller's own files hold only what every level shares.
#pragma once

class GameplayHandlerScript;

namespace gameplay {

// A row names only what differs from the defaults below; an empty hook does nothing.
struct LevelRules {
  using Hook = void (*)(GameplayHandlerScript&);

  // Levels 1 to 4 open on a black screen with a text; its skip control leads to the briefing.
  bool openingScreen = false;
  // The level's opening text comes from CubObjectives (levels 1 to 5).
  bool cubText = false;
  // Seconds to the briefing dialog: from the start, or from the opening screen's skip.
  float briefingDelay = 4;
  float playerScale = 1;    // the player's animal grows up over the first levels
  float timeLimit = 0;      // seconds on the level timer; 0 keeps the scene's value
  bool cubCamera = false;   // the camera set-up of the cub levels (cam2) rather than cam1
  float closingDelay = 1;   // seconds from Comp to Final
  Hook setUp = nullptr;     // the level's own start-up steps, at the end of GameStart
  Hook skipped = nullptr;   // the opening screen's skip control was used
  Hook briefing = nullptr;  // the briefing's OK: the level's first objective
  // Every frame while the level runs, with the kill count.
  void (*watch)(GameplayHandlerScript&, int kills) = nullptr;
  // The kill count reached the level's target; empty for the levels that end by other means.
  Hook targetReached = nullptr;
  Hook closing = nullptr;  // the closing touches of Comp, before Final
};

// The rules of `level` (1..15); nullptr for any other number (no level is set up).
const LevelRules* levelRules(int level);

}  // namespace gameplay

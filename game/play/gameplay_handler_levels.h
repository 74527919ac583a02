// What each of the 15 levels asks of the level controller: one row per level (the table in
// gameplay_handler_levels.cpp) with the level's constants and small hooks for the steps that
// differ between levels. The controller's own files hold only what every level shares.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

class GameplayHandlerScript;

namespace vel {
class GameObject;
}

namespace gameplay {

// What a level's steps may reach and change: the level object, the scene's cast the steps
// show, hide and hand over, the kill count, and the few controller operations they request.
// The controller hands one to every step (GameplayHandlerScript::stage); the stage itself is
// fixed, what it reaches the step may change.
class LevelStage {
 public:
  struct Cast {
    vel::GameObject* player;                 // the player's animal
    vel::GameObject* controls;               // the play controls
    vel::GameObject* race;                   // level 3's extra opening object
    vel::GameObject* level3tiger;            // level 3's tiger, marked at the briefing
    vel::GameObject* cave;                   // hidden in level 6
    vel::GameObject* light;                  // hidden in level 10
    std::vector<vel::GameObject*>& tigers;   // level 2's allied tigers
    std::vector<vel::GameObject*>& tiger4;   // level 4's allied tigers
    std::vector<vel::GameObject*>& tigers9;  // level 9's young tigers
    std::vector<vel::GameObject*>& ibex;     // level 9's ibex, one per tiger
  };

  LevelStage(GameplayHandlerScript& controller, vel::GameObject* level, Cast cast,
             std::int32_t& kills, bool& closingRequested)
      : cast(cast),
        kills(kills),
        closingRequested(closingRequested),
        controller_(controller),
        level_(level) {}

  // Child `path` of the level object (nullptr, silently, when no level object is set; a
  // missing step warns).
  vel::GameObject* child(std::initializer_list<int> path) const;
  // Requests the controller's operation `name` after `seconds` of scaled time.
  void after(const char* name, float seconds) const;
  void announceRace() const;  // level 3's race announcement

  const Cast cast;
  std::int32_t& kills;     // the kill count
  bool& closingRequested;  // level 15's closing scene has been requested

 private:
  GameplayHandlerScript& controller_;
  vel::GameObject* level_;
};

// A row names only what differs from the defaults below; an empty hook does nothing.
struct LevelRules {
  using Hook = void (*)(const LevelStage&);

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
  void (*watch)(const LevelStage&, int kills) = nullptr;
  // The kill count reached the level's target; empty for the levels that end by other means.
  Hook targetReached = nullptr;
  Hook closing = nullptr;  // the closing touches of Comp, before Final
};

// The rules of `level` (1..15); nullptr for any other number (no level is set up).
const LevelRules* levelRules(int level);

}  // namespace gameplay

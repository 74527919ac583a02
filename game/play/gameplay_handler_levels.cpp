// The levels' table: each row says what one level asks of the level controller. The hooks
// are small functions of LevelSteps named by level and step, which reach the level only
// through the stage they are handed; a level that needs nothing at a step leaves it empty.
#include "game/play/gameplay_handler_levels.h"

#include "game/play/gameplay_handler_helpers.h"
#include "game/play/gameplay_handler_script.h"
#include "game/wildlife/enemy_script.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace gameplay {

vel::GameObject* LevelStage::child(std::initializer_list<int> path) const {
  return childOfLevel(level_, path);
}

void LevelStage::after(const char* name, float seconds) const {
  controller_.invokeAfter(name, seconds);
}

void LevelStage::announceRace() const {
  controller_.announceRace();
}

}  // namespace gameplay

namespace {

using G = const gameplay::LevelStage;

struct LevelSteps {
  // ---- shared steps ---------------------------------------------------------------------------

  // An allied tiger joins: its controller drives it, its child 9 shows, the minimap marks it.
  static void wakeAlly(vel::GameObject* tiger) {
    if (tiger == nullptr) return;
    gameplay::enableController(tiger, true);
    vel::show(vel::childAt(tiger, {9}));
    gameplay::enableMarker(tiger);
  }
  // Reveals the first target: its marker and its child 4.
  static void firstTarget(G& g) {
    vel::show(g.child({1, 0, 0, 4}));
    gameplay::enableMarker(g.child({1, 0, 0}));
  }
  // Target n of the level's target group gets its marker and its child 4.
  static void markTarget(G& g, int n) {
    gameplay::enableMarker(g.child({1, n, 0}));
    vel::show(g.child({1, n, 0, 4}));
  }
  // Every target of the group gets its marker and its child 4.
  static void markEveryTarget(G& g) {
    vel::GameObject* group = g.child({1});
    if (group == nullptr) return;
    for (std::size_t n = 0; n < group->childCount(); ++n) markTarget(g, static_cast<int>(n));
  }
  // Targets are hunted in turn: the n-th kill marks target n (each catch shows the next).
  static void markInTurn(G& g, int kills) {
    vel::GameObject* group = g.child({1});
    if (group != nullptr && kills >= 1 && static_cast<std::size_t>(kills) < group->childCount())
      markTarget(g, kills);
  }
  // The briefing of most levels: the intro group goes, the targets come, the first is marked.
  static void huntBriefing(G& g) {
    vel::hide(g.child({0}));
    vel::show(g.child({1}));
    firstTarget(g);
  }
  // The same for levels whose target group is active in the scene data from the start.
  static void shownTargetsBriefing(G& g) {
    vel::hide(g.child({0}));
    firstTarget(g);
  }
  static void completeSoon(G& g) { g.after("Comp", 2); }
  static void playerStops(G& g) { gameplay::enableController(g.cast.player, false); }
  static void controlsGo(G& g) { vel::hide(g.cast.controls); }

  // ---- level by level ---------------------------------------------------------------------------

  // The rabbit and the fox that prowls round the den are both prey of the first hunt.
  static void briefing1(G& g) {
    vel::hide(g.child({0}));
    markEveryTarget(g);
  }
  static void target1(G& g) { g.after("level1", 2); }

  static void briefing2(G& g) {
    vel::hide(g.child({0}));
    vel::show(g.child({1}));
    wakeAlly(vel::elementAt(g.cast.tigers, 0, "GameplayHandlerScript.tigers"));
    wakeAlly(vel::elementAt(g.cast.tigers, 1, "GameplayHandlerScript.tigers"));
    markEveryTarget(g);
  }

  static void skipped3(G& g) { vel::show(g.cast.race); }
  // The rival sets off with the briefing's OK: the race starts, and is announced as one.
  static void briefing3(G& g) {
    vel::hide(g.child({0}));
    vel::show(g.child({1}));
    gameplay::enableMarker(g.cast.level3tiger);
    if (g.cast.level3tiger) vel::show(vel::childAt(g.cast.level3tiger, {3}));
    vel::show(g.child({5, 0, 1}));
    markEveryTarget(g);
    g.announceRace();
  }

  static void briefing4(G& g) {
    vel::hide(g.child({0}));
    vel::show(g.child({1}));
    wakeAlly(vel::elementAt(g.cast.tiger4, 0, "GameplayHandlerScript.Tiger4"));
    wakeAlly(vel::elementAt(g.cast.tiger4, 1, "GameplayHandlerScript.Tiger4"));
    firstTarget(g);
    vel::show(g.child({2}));
  }
  static void target4(G& g) {
    g.after("level4", 2);
    g.after("Comp", 4);
  }

  static void closing5(G& g) {
    vel::hide(g.cast.controls);
    vel::hide(g.cast.player);
    vel::show(g.child({3}));
    vel::hide(g.child({1}));
  }

  static void setUp6(G& g) { vel::hide(g.cast.cave); }
  static void briefing6(G& g) {
    vel::hide(g.child({0}));
    vel::show(g.child({1}));
    gameplay::enableMarker(g.child({1, 0}));
    vel::show(g.child({1, 0, 1}));
  }

  static void briefing8(G& g) {
    vel::hide(g.child({0}));
    vel::show(g.child({2}));
    gameplay::enableMarker(g.child({2, 0}));
    vel::show(g.child({2, 0, 1}));
  }

  // Each ibex of level 9 reacts to its own tiger instead of the player.
  static void setUp9(G& g) {
    for (long i = 0; i < 3; ++i) {
      vel::GameObject* prey = vel::elementAt(g.cast.ibex, i, "GameplayHandlerScript.ibex");
      vel::GameObject* hunter = vel::elementAt(g.cast.tigers9, i, "GameplayHandlerScript.Tigers9");
      if (prey == nullptr) continue;
      if (auto* enemy = prey->get<EnemyScript>()) {
        enemy->Player = hunter;
      } else {
        vel::logWarning("no EnemyScript on " + prey->path());
      }
    }
  }
  static void briefing9(G& g) {
    vel::hide(g.child({0}));
    vel::show(g.child({2}));
    gameplay::enableMarker(g.child({2}));
    vel::show(g.child({2, 1}));
  }
  // Each kill hands the play to the next young tiger.
  static void watch9(G& g, int kills) {
    if (kills == 1)
      g.after("tiger1", 1.5f);
    else if (kills == 2)
      g.after("tiger2", 1.5f);
    else if (kills == 3)
      g.after("tiger3", 1.5f);
  }
  static void closing9(G& g) {
    vel::hide(g.cast.controls);
    vel::show(g.child({4}));
    vel::hide(g.child({1}));
    vel::hide(g.child({3}));
    vel::hide(g.cast.player);
  }

  // Target n of the level's target group shows, with its marker and its child 4.
  static void revealTarget(G& g, int n) {
    vel::show(g.child({1, n}));
    gameplay::enableMarker(g.child({1, n, 0}));
    vel::show(g.child({1, n, 0, 4}));
  }

  static void setUp10(G& g) { vel::hide(g.cast.light); }
  static void watch10(G& g, int kills) {
    for (int n = 1; n <= 4; ++n)
      if (kills == n) revealTarget(g, n);
  }
  static void closing10(G& g) {
    vel::hide(g.cast.controls);
    vel::show(g.child({2}));
    vel::hide(g.cast.player);
  }

  static void briefing12(G& g) {
    vel::hide(g.child({0}));
    vel::show(g.child({1}));
    vel::show(g.child({1, 1}));
    gameplay::enableMarker(g.child({1}));
  }

  // The first kill opens the second group; the kill text keeps showing the 1.
  static void watch14(G& g, int kills) {
    if (kills != 1) return;
    vel::GameObject* group = g.child({2});
    vel::show(group);
    gameplay::enableMarker(group);
    vel::show(g.child({2, 1}));
    g.kills = 0;
  }

  static void watch15(G& g, int kills) {
    for (int n = 1; n <= 3; ++n)
      if (kills == n) revealTarget(g, n);
    if (kills == 4 && !g.closingRequested) {
      g.closingRequested = true;
      g.after("level15", 2);
      g.after("Comp", 1);
    }
  }
};

}  // namespace

namespace gameplay {

namespace {

using L = LevelSteps;

constexpr LevelRules kLevels[15] = {
    // 1: opening screen; both prey are marked; the kill target leads to level1's closing scene
    {.openingScreen = true,
     .cubText = true,
     .playerScale = 0.5f,
     .cubCamera = true,
     .briefing = L::briefing1,
     .targetReached = L::target1,
     .closing = L::playerStops},
    // 2: two allied tigers wake at the briefing; both rabbits are marked
    {.openingScreen = true,
     .cubText = true,
     .playerScale = 0.6f,
     .cubCamera = true,
     .briefing = L::briefing2,
     .targetReached = L::completeSoon,
     .closing = L::playerStops},
    // 3: the race shows with the skip, level 3's tiger and both foxes with the briefing
    {.openingScreen = true,
     .cubText = true,
     .briefingDelay = 9,
     .playerScale = 0.7f,
     .cubCamera = true,
     .skipped = L::skipped3,
     .briefing = L::briefing3,
     .targetReached = L::completeSoon},
    // 4: two allied tigers; each kill marks the next deer; the kill target leads to level4's
    // closing scene
    {.openingScreen = true,
     .cubText = true,
     .playerScale = 0.8f,
     .briefing = L::briefing4,
     .watch = L::markInTurn,
     .targetReached = L::target4},
    // 5: the first grown-up level; each kill marks the next pig
    {.cubText = true,
     .closingDelay = 5,
     .briefing = L::huntBriefing,
     .watch = L::markInTurn,
     .targetReached = L::completeSoon,
     .closing = L::closing5},
    // 6: the cave is hidden; each kill marks the next sheep
    {.setUp = L::setUp6,
     .briefing = L::briefing6,
     .watch = L::markInTurn,
     .targetReached = L::completeSoon},
    // 7: each kill marks the next target
    {.briefing = L::shownTargetsBriefing,
     .watch = L::markInTurn,
     .targetReached = L::completeSoon,
     .closing = L::controlsGo},
    // 8: ends by the coins, not by the kill count
    {.closingDelay = 5, .briefing = L::briefing8, .closing = L::controlsGo},
    // 9: each kill hands the play to the next young tiger
    {.closingDelay = 5,
     .setUp = L::setUp9,
     .briefing = L::briefing9,
     .watch = L::watch9,
     .targetReached = L::completeSoon,
     .closing = L::closing9},
    // 10: 180 s on the timer, no light; each kill reveals the next target
    {.timeLimit = 180,
     .closingDelay = 4,
     .setUp = L::setUp10,
     .briefing = L::huntBriefing,
     .watch = L::watch10,
     .targetReached = L::completeSoon,
     .closing = L::closing10},
    // 11: ends at the den, not by the kill count; each kill marks the next pig
    {.closingDelay = 5, .briefing = L::huntBriefing, .watch = L::markInTurn},
    // 12: a later briefing
    {.briefingDelay = 8,
     .closingDelay = 5,
     .briefing = L::briefing12,
     .targetReached = L::completeSoon},
    // 13: the first kill marks the second target
    {.closingDelay = 5,
     .briefing = L::shownTargetsBriefing,
     .watch = L::markInTurn,
     .targetReached = L::completeSoon,
     .closing = L::controlsGo},
    // 14: a later briefing; the first kill opens the second group; ends at the goal
    {.briefingDelay = 10,
     .closingDelay = 5,
     .briefing = L::shownTargetsBriefing,
     .watch = L::watch14},
    // 15: each kill reveals the next target; the fourth starts the closing scene
    {.closingDelay = 5,
     .briefing = L::shownTargetsBriefing,
     .watch = L::watch15,
     .targetReached = L::completeSoon,
     .closing = L::controlsGo},
};

}  // namespace

const LevelRules* levelRules(int level) {
  return level >= 1 && level <= 15 ? &kLevels[level - 1] : nullptr;
}

}  // namespace gameplay

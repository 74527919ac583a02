// The player handler: on the player's animal in the gameplay scene. It turns the animal's
// contacts with tagged objects into level progress: the Pick button and its picks (prey,
// plants, the power stone), coins, the two checkpoint routes, and the level goals with their
// completion events and closing cut-scenes, which hand over to the level controller's `Comp`.
//
// Field names are the scene data's names (misspellings included). Operations reached by
// delayed calls ("GameComplete", "BlackImgFalse", "EndCutSceneOn", "levellovescene",
// "leve6cut", "ChildOn") keep their exact names in the binding table. A delayed call made here
// names this component's own operation, never the level controller's one of the same name.
//
// Scene data may leave references empty, arrays short or child paths missing: each miss
// writes one warning naming the place and the step goes on without it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/component.h"
#include "platform/sequence.h"

namespace vel {
class AudioSource;
class Collider;
class GameObject;
}  // namespace vel

class AiWAlk;
class GameplayHandlerScript;

class PlayerHandlerScript : public vel::Component {
  VEL_COMPONENT(PlayerHandlerScript)

 public:
  // --- Scene data (never written by the code), in the scene's field order ---
  vel::GameObject* PickBtn = nullptr;        // the Pick button; its press calls PickBtnClicked
  vel::GameObject* GhostinJaw = nullptr;     // prey in the jaw after level 11's first pick
  vel::GameObject* PlantinJaw = nullptr;     // plant in the jaw after a plant pick
  GameplayHandlerScript* Handler = nullptr;  // the level controller

  // State set by the code (not scene data) is marked "state".
  vel::GameObject* Ghost = nullptr;     // state: the prey item in reach (tag "Ghost"), or none
  vel::GameObject* Plant = nullptr;     // state: the plant in reach (tag "Plant"), or none
  vel::GameObject* power = nullptr;     // state: the power item in reach (tag "power"), or none
  vel::GameObject* BlackImg = nullptr;  // the fade image, full screen
  std::int32_t coincount = 0;           // state: coins collected in this play of the level
  std::int32_t curentLevel = 0;         // state: the stored level, read at start and each pick
  vel::GameObject* ggost = nullptr;     // level 6's prey, revealed at the end of its route
  std::int32_t GhostPickCount = 0;      // state: prey picks in this play of the level
  vel::GameObject* Obj2 = nullptr;      // level 9: second prey pick, goal contact
  std::vector<vel::GameObject*> chekpoints;         // route of "Check1"/"Check2": 3 entries
  vel::AudioSource* sound = nullptr;                // played at every checkpoint
  std::vector<vel::GameObject*> level6checkpoints;  // level 6's route "c1".."c4": 4 entries

  // --- Hooks ---
  // Resets the counters, raises the fade image for 2 s and reads the stored level.
  void onStart() override;
  // The contact table, by the other object's tag: picks in reach, goals, checkpoints, coins.
  void onTriggerEnter(vel::Collider& other) override;
  // Leaving a prey, plant or power item hides the Pick button and forgets that item.
  void onTriggerExit(vel::Collider& other) override;

  // --- Controls ---
  void PickBtnClicked();        // the pick of the item in reach, by level
  void objok();                 // level 9: play returns to the player and the young tigers
  void delay();                 // starts attackdelay
  vel::Sequence attackdelay();  // the own animal controller off for 0.75 s

  // --- Completion events (all but fourteenlevel and JumpStopEventCall write "Abc" first) ---
  void NCompleteEventCall();       // levels 1-3: Comp at once
  void CompleteEventCall();        // GameComplete after 1 s, fade lifts at 2 s
  void MCompleteEventCall();       // an "End" contact: the love scene at 1 s
  void sixCompleteEventCall();     // level 6's first prey pick
  void GCompleteEventCall();       // the end of level 12's cut-scene
  void twelveCompleteEventCall();  // bound in the scene: Comp in the same frame
  void fourteenlevel();            // level 14's goal: GameComplete after 5 s
  void JumpStopEventCall();        // a "JumpStop" contact: ChildOn at 1 s, never ends the level
  void GameComplete();             // the level controller's Comp, at once

  // --- Cut-scene steps (targets of the delayed calls) ---
  void BlackImgFalse();
  void EndCutSceneOn();  // requested by CompleteEventCall; has no effect
  void levellovescene();
  void leve6cut();
  void ChildOn();

  // --- Timed cut-scenes ---
  vel::Sequence level11();       // level 11's closing: 8.5 s to CompleteEventCall
  vel::Sequence level2cutsce();  // level 12's closing: 13 s to GCompleteEventCall

 private:
  // The level controller's Player, GameplayButtons and CL (nullptr with a warning when the
  // scene set no Handler).
  vel::GameObject* player();
  vel::GameObject* buttons();
  vel::GameObject* levelObject();
  // Child `path` of CL, warning on a miss.
  vel::GameObject* levelChild(std::initializer_list<int> path);
  bool haveHandler(const char* step);
  void goalReached(vel::GameObject& goal);
  void collectCoin(vel::GameObject& coin);
  // One step of a checkpoint route: the sound, entry `from` hidden, `to` shown with its marker
  // (and its child 1 when `withChild1`).
  void advanceRoute(std::vector<vel::GameObject*>& route, const char* what, long from,
                    vel::GameObject* to, bool withChild1);
  void preyPick();
  void fadeAndHideButtons();
  // The scene's single level-11 walker, or nullptr with a warning.
  AiWAlk* walker();
};

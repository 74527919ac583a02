// What a wild animal may tell the level it lives in, and the little it may ask of it. The
// level controller implements it; game/wildlife includes nothing else of game/play, so the
// animals know the level only through this.
#pragma once

#include <string_view>

#include "platform/component.h"
#include "platform/event.h"

namespace vel {
class ClassBinding;
class GameObject;
}  // namespace vel

class LevelEvents : public vel::Component {
 public:
  // Raised once per frame while play runs. Belongs to the class and outlives scene loads:
  // the animals add their movement steps on activation and remove them on deactivation.
  static inline vel::StaticEvent Move;

  // The table of the class that implements the level (the level controller's), so that
  // vel::scene::find<LevelEvents>() finds the scene's level and a reference field of this
  // type names that class.
  static const vel::ClassBinding& bindings();

  // Play runs: set by the briefing's OK, cleared at the end. A field rather than a call, as
  // every animal reads it every frame.
  bool isGameStart = false;

  // The cries an animal's death may let out.
  enum class DeathCry { None, Pig, Fox, Deer, Bear };

  // Whom the animals watch, charge and bite: the player's animal (nullptr when unset).
  virtual vel::GameObject* player() const = 0;
  // The first-run cut-scene's walk is on (its animals step forward).
  virtual bool tutorialWalks() const = 0;
  // An animal of `kind` ("Bear", "Deer") is fighting the player.
  virtual void attackedBy(std::string_view kind) = 0;
  // One bite on the player of `damage` health.
  virtual void bitten(float damage) = 0;
  // The player killed an animal: the kill's rewards.
  virtual void rewardKill() = 0;
  // After the rewards: the kill's cry and its count toward the level's target.
  virtual void killed(DeathCry cry) = 0;
  // The prey item an animal leaves where it dies in the carrying level (nullptr when unset).
  virtual vel::GameObject* preyToLeave() const = 0;
  // A dead animal has left the scene.
  virtual void animalRemoved() = 0;
};

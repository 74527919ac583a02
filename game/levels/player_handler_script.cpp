// The player handler's binding table, its start, the contact and exit tables, the picks and
// level 9's objok.
#include "game/levels/player_handler_script.h"

#include <string>
#include <string_view>

#include "game/play/gameplay_handler_helpers.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/wildlife/enemy_script.h"
#include "platform/binding.h"
#include "platform/components/audio_source.h"
#include "platform/components/box_collider.h"
#include "platform/components/collider.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/minimap_marker.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

using P = PlayerHandlerScript;

namespace {

// These names go to elementAt with each lookup, so that its warning about a short array tells
// which scene field to fix.
constexpr const char* kChekpoints = "PlayerHandlerScript.chekpoints";
constexpr const char* kLevel6Route = "PlayerHandlerScript.level6checkpoints";

// Coins that end the levels that are won by collecting.
constexpr std::int32_t kLevel8Coins = 10;
constexpr std::int32_t kLevel12Coins = 20;

// Finds a component for a step that can go on without it. A null object gives nullptr with no
// further warning, so the result of a failed childAt or elementAt can be passed straight in; an
// object that lacks the component gives one warning with its path.
template <class C>
C* componentOn(vel::GameObject* o, const char* what) {
  if (o == nullptr) return nullptr;
  auto* c = o->get<C>();
  if (c == nullptr) vel::logWarning(std::string("no ") + what + " on " + o->path());
  return c;
}

}  // namespace

// The table is built once, on the first call. Delayed calls and sequences are requested by the
// strings given here, so a string changed in this table must change in every invokeAfter and
// startSequence that uses it.
const vel::ClassBinding& PlayerHandlerScript::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<P>("PlayerHandlerScript")
          .field("PickBtn", &P::PickBtn)
          .field("GhostinJaw", &P::GhostinJaw)
          .field("PlantinJaw", &P::PlantinJaw)
          .field("Handler", &P::Handler)
          .field("Ghost", &P::Ghost)
          .field("Plant", &P::Plant)
          .field("power", &P::power)
          .field("BlackImg", &P::BlackImg)
          .field("coincount", &P::coincount)
          .field("curentLevel", &P::curentLevel)
          .field("ggost", &P::ggost)
          .field("GhostPickCount", &P::GhostPickCount)
          .field("Obj2", &P::Obj2)
          .field("chekpoints", &P::chekpoints)
          .field("sound", &P::sound)
          .field("level6checkpoints", &P::level6checkpoints)
          // Controls
          .op("PickBtnClicked", &P::PickBtnClicked)
          .op("objok", &P::objok)
          .op("delay", &P::delay)
          // Completion events
          .op("NCompleteEventCall", &P::NCompleteEventCall)
          .op("CompleteEventCall", &P::CompleteEventCall)
          .op("MCompleteEventCall", &P::MCompleteEventCall)
          .op("sixCompleteEventCall", &P::sixCompleteEventCall)
          .op("GCompleteEventCall", &P::GCompleteEventCall)
          .op("twelveCompleteEventCall", &P::twelveCompleteEventCall)
          .op("fourteenlevel", &P::fourteenlevel)
          .op("JumpStopEventCall", &P::JumpStopEventCall)
          .op("GameComplete", &P::GameComplete)
          // Cut-scene steps reached by delayed calls
          .op("BlackImgFalse", &P::BlackImgFalse)
          .op("EndCutSceneOn", &P::EndCutSceneOn)
          .op("levellovescene", &P::levellovescene)
          .op("leve6cut", &P::leve6cut)
          .op("ChildOn", &P::ChildOn)
          .sequence("attackdelay", &P::attackdelay)
          .sequence("level11", &P::level11)
          .sequence("level2cutsce", &P::level2cutsce)
          .build();
  return table;
}

// Guards every use of `Handler` in this class. `step` only goes into the warning, to tell which
// action was dropped; it does not affect the result.
bool PlayerHandlerScript::haveHandler(const char* step) {
  if (Handler != nullptr) return true;
  vel::logWarning(std::string("PlayerHandlerScript on ") + object().path() +
                  ": no Handler (level controller) for " + step);
  return false;
}

vel::GameObject* PlayerHandlerScript::player() {
  return haveHandler("Player") ? Handler->Player : nullptr;
}

vel::GameObject* PlayerHandlerScript::buttons() {
  return haveHandler("GameplayButtons") ? Handler->GameplayButtons : nullptr;
}

vel::GameObject* PlayerHandlerScript::levelObject() {
  return haveHandler("CL") ? Handler->CL : nullptr;
}

// The path is followed from the level object downwards: {1, 0, 0} is child 0 of child 0 of child
// 1. The result may be nullptr, so callers pass it to helpers that accept that or test it first.
vel::GameObject* PlayerHandlerScript::levelChild(std::initializer_list<int> path) {
  vel::GameObject* cl = levelObject();
  return cl != nullptr ? vel::childAt(cl, path) : nullptr;
}

void PlayerHandlerScript::onStart() {
  coincount = 0;
  vel::show(BlackImg);
  invokeAfter("BlackImgFalse", 2);
  // Contacts use this copy of the stored level; PickBtnClicked refreshes it before acting.
  curentLevel = keys::read(keys::CurrentLevel);
  GhostPickCount = 0;
}

// An object has one tag, so at most one of these tests matches per contact. The three pick tags
// only remember the object and offer the button; the pick itself waits for PickBtnClicked.
void PlayerHandlerScript::onTriggerEnter(vel::Collider& other) {
  vel::GameObject& o = other.object();
  const std::string_view tag = o.tag();

  if (tag == "Ghost") {
    vel::show(PickBtn);
    Ghost = &o;
  }
  if (tag == "power") {
    vel::show(PickBtn);
    power = &o;
  }
  if (tag == "Plant") {
    vel::show(PickBtn);
    Plant = &o;
  }
  if (tag == "Complete") goalReached(o);
  // Entry 0 is hidden and entry 1 shown, here without its child 1; the other checkpoint steps show
  // that child as well.
  if (tag == "Check1")
    advanceRoute(chekpoints, kChekpoints, 0, vel::elementAt(chekpoints, 1, kChekpoints), false);
  if (tag == "Check2")
    advanceRoute(chekpoints, kChekpoints, 1, vel::elementAt(chekpoints, 2, kChekpoints), true);
  if (tag == "End") {
    o.setActive(false);
    MCompleteEventCall();
  }
  if (tag == "Coin") collectCoin(o);
  if (tag == "c1")
    advanceRoute(level6checkpoints, kLevel6Route, 0,
                 vel::elementAt(level6checkpoints, 1, kLevel6Route), true);
  if (tag == "c2")
    advanceRoute(level6checkpoints, kLevel6Route, 1,
                 vel::elementAt(level6checkpoints, 2, kLevel6Route), true);
  if (tag == "c3")
    advanceRoute(level6checkpoints, kLevel6Route, 2,
                 vel::elementAt(level6checkpoints, 3, kLevel6Route), true);
  // The last checkpoint has no successor in the array, so it hides entry 3 and reveals `ggost` in
  // place of a next entry.
  if (tag == "c4") advanceRoute(level6checkpoints, kLevel6Route, 3, ggost, true);
  if (tag == "JumpStop") {
    o.setActive(false);
    JumpStopEventCall();
  }
}

// Retires the goal before anything else, so that the same contact cannot start the ending twice.
// Levels 9, 11, 12 and 14 have their own continuation and return from the switch; the others leave
// it for the shared endings below.
void PlayerHandlerScript::goalReached(vel::GameObject& goal) {
  goal.setActive(false);
  if (auto* m = componentOn<vel::MinimapMarker>(&goal, "MinimapMarker")) m->setEnabled(false);
  if (auto* b = componentOn<vel::BoxCollider>(&goal, "BoxCollider")) b->setEnabled(false);

  switch (curentLevel) {
    // Level 9 does not complete here: the animal's controller goes off while `Obj2` is shown, and
    // objok turns it on again.
    case 9:
      vel::show(Obj2);
      gameplay::enableController(player(), false);
      return;
    case 11: {
      vel::hide(buttons());
      vel::show(BlackImg);
      vel::hide(vel::childAt(player(), {8}));
      invokeAfter("BlackImgFalse", 2);
      vel::show(levelChild({4}));
      // The sequence times the rest of the closing, so no completion event is called from here.
      // The fade image lifts at 2 s, while the sequence is still running.
      startSequence("level11");
      return;
    }
    case 12: {
      vel::hide(buttons());
      vel::show(BlackImg);
      // The model stays in the scene; only its mesh stops drawing.
      if (auto* mesh =
              componentOn<vel::MeshRenderer>(vel::childAt(player(), {8, 1}), "MeshRenderer"))
        mesh->setEnabled(false);
      invokeAfter("BlackImgFalse", 2);
      vel::show(levelChild({2}));
      startSequence("level2cutsce");
      return;
    }
    case 14:
      vel::hide(levelChild({2}));
      // fourteenlevel raises the fade image and hides the buttons itself, so this case does
      // neither.
      fourteenlevel();
      return;
    default:
      break;
  }
  // For example, level 2 takes the first branch and asks for completion at once, while level 7
  // takes the second and completes 1 s later.
  if (curentLevel <= 3) {
    NCompleteEventCall();
  } else {
    vel::log("End");
    CompleteEventCall();
  }
}

// Entry `from` is hidden even when there is no `to`, so a route with a gap still consumes the
// checkpoint that was touched. With `from` 1 and `to` entry 2, the sound plays, entry 1
// disappears, and entry 2 appears with its marker.
void PlayerHandlerScript::advanceRoute(std::vector<vel::GameObject*>& route, const char* what,
                                       long from, vel::GameObject* to, bool withChild1) {
  gameplay::play(sound);
  vel::hide(vel::elementAt(route, from, what));
  if (to == nullptr) return;  // out of the route (already warned) or not set in the scene
  to->setActive(true);
  gameplay::enableMarker(to);
  if (withChild1) vel::show(vel::childAt(to, {1}));
}

// The coin is hidden before it is counted, so one coin counts once. In level 8 the ninth coin
// leaves `coincount` at 9 and nothing more happens; the tenth makes it 10 and starts the
// completion. In other levels than 8 and 12 coins are only counted.
void PlayerHandlerScript::collectCoin(vel::GameObject& coin) {
  coin.setActive(false);
  ++coincount;
  if (haveHandler("CoinSound")) gameplay::play(Handler->CoinSound);
  if ((curentLevel == 8 && coincount >= kLevel8Coins) ||
      (curentLevel == 12 && coincount >= kLevel12Coins))
    CompleteEventCall();
}

void PlayerHandlerScript::onTriggerExit(vel::Collider& other) {
  const std::string_view tag = other.object().tag();
  if (tag == "Ghost") {
    vel::hide(PickBtn);
    Ghost = nullptr;
  } else if (tag == "Plant") {
    vel::hide(PickBtn);
    Plant = nullptr;
  } else if (tag == "power") {
    vel::hide(PickBtn);
    power = nullptr;
  }
}

// The shared part of a prey pick. Callers must have checked that `Ghost` is set, and must test
// `GhostPickCount` after this call, because it already includes the current pick.
void PlayerHandlerScript::preyPick() {
  vel::hide(PickBtn);
  vel::hide(Ghost);
  ++GhostPickCount;
}

// The level is read again first, since it selects the step. The level tests exclude one another,
// but the plant step at the end depends on no level and can follow one of them in the same press.
void PlayerHandlerScript::PickBtnClicked() {
  curentLevel = keys::read(keys::CurrentLevel);

  if (curentLevel == 8 && power != nullptr) {
    // The button stays and the stone stays in reach: a further press repeats this step.
    power->setActive(false);
    if (haveHandler("Final")) Handler->Final();
    // The profile entry is written even when no `Handler` is set, so the unlock does not depend on
    // the completion call above it.
    keys::write(keys::skillLockedKey(1), 1);
  }
  if (curentLevel == 9 && Ghost != nullptr) {
    preyPick();
    // The test is for equality, so the reveal belongs to one pick: the first leaves the count at 1
    // and shows nothing, the second makes it 2 and shows the objects, and a third would not repeat
    // it.
    if (GhostPickCount == 2) {
      vel::show(levelChild({4}));
      vel::show(levelChild({4, 1}));
      vel::show(Obj2);
    }
  }
  if (curentLevel == 5 && Ghost != nullptr) {
    preyPick();
    if (GhostPickCount == 1) {
      vel::GameObject* den = levelChild({6});
      vel::show(den);
      gameplay::enableMarker(den);
      vel::show(levelChild({6, 1}));
    }
  }
  if (curentLevel == 11 && Ghost != nullptr) {
    preyPick();
    if (GhostPickCount == 1) {
      vel::show(GhostinJaw);
      vel::show(levelChild({3, 0}));
      vel::GameObject* den = levelChild({6});
      vel::show(den);
      gameplay::enableMarker(den);
      vel::show(levelChild({6, 1}));
    }
  }
  if (curentLevel == 6 && Ghost != nullptr) {
    preyPick();
    // This hides the player's animal, so nothing after it in the same press may count on the
    // animal being active; delay checks for that.
    if (GhostPickCount == 1) sixCompleteEventCall();
  }
  if (Plant != nullptr) {
    if (auto* m = componentOn<vel::MinimapMarker>(Plant, "MinimapMarker"))
      m->setMarkerActive(false);
    vel::hide(PickBtn);
    Plant->setActive(false);
    vel::show(PlantinJaw);
  }
}

// Gives control back after the level 9 pause and opens the next stage: child 0 of the level gives
// way to child 1, whose first target gets its marker. It returns early without a `Handler`,
// because the lines below use it directly.
void PlayerHandlerScript::objok() {
  if (!haveHandler("objok")) return;
  vel::show(Handler->GameplayButtons);
  gameplay::enableController(Handler->Player, true);

  vel::hide(levelChild({0}));
  vel::show(levelChild({1}));
  vel::GameObject* first = levelChild({1, 0, 0});
  gameplay::enableMarker(first);
  if (first != nullptr) vel::show(vel::childAt(first, {4}));

  // Tigers and prey are looked up separately at indexes 0 to 2, so a missing tiger does not keep
  // the prey at the same index from having its EnemyScript switched off.
  for (long i = 0; i < 3; ++i) {
    if (vel::GameObject* tiger =
            vel::elementAt(Handler->Tigers9, i, "GameplayHandlerScript.Tigers9")) {
      gameplay::enableController(tiger, true);
      vel::show(vel::childAt(tiger, {0, 0}));
    }
    vel::GameObject* prey = vel::elementAt(Handler->ibex, i, "GameplayHandlerScript.ibex");
    if (auto* enemy = componentOn<EnemyScript>(prey, "EnemyScript")) enemy->setEnabled(false);
  }
}

void PlayerHandlerScript::delay() {
  // The pick control runs this after PickBtnClicked, whose first prey pick in level 6 starts
  // the closing cut-scene and hides the animal: a hidden animal has no pick to hold still for.
  if (!object().activeInHierarchy()) return;
  startSequence("attackdelay");
}

// Works on the component's own object rather than the `Player` of `Handler`, so it needs no level
// controller. The wait suspends only this sequence; the game runs on, and the controller is
// switched on when it resumes.
vel::Sequence PlayerHandlerScript::attackdelay() {
  gameplay::enableController(&object(), false);
  co_await vel::waitSeconds(0.75f);
  gameplay::enableController(&object(), true);
}

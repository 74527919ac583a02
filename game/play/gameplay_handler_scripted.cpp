// The level controller's scripted level events: the closing scenes of levels 1, 4, 9 and 15,
// the hand-over of play between level 9's young tigers, the first-run tutorial cut-scene and
// the link to the other title's store page.
#include <string>

#include "game/play/gameplay_handler_helpers.h"
#include "game/play/gameplay_handler_script.h"
#include "game/wildlife/enemy_script.h"
#include "platform/components/animator.h"
#include "platform/components/controller_event_listener.h"
#include "platform/components/mesh_renderer.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/time.h"

namespace {

constexpr const char* kTigers9 = "GameplayHandlerScript.Tigers9";
constexpr const char* kIbex = "GameplayHandlerScript.ibex";

// Who has the play when Tigers9[n] takes it over: the player for the first tiger, then the
// tiger before it.
constexpr int kThePlayer = -1;
constexpr int kPutOut[] = {kThePlayer, 0, 1};

// The model stays in the scene (its object active); only its mesh stops drawing.
void hideBody(vel::GameObject* player) {
  vel::GameObject* body = vel::childAt(player, {8, 1});
  if (body == nullptr) return;
  if (auto* mesh = body->get<vel::MeshRenderer>()) {
    mesh->setEnabled(false);
  } else {
    vel::logWarning("no MeshRenderer on " + body->path());
  }
}

template <class C>
void enable(vel::GameObject* o, const char* what) {
  if (o == nullptr) return;
  if (auto* c = o->get<C>()) {
    c->setEnabled(true);
  } else {
    vel::logWarning(std::string("no ") + what + " on " + o->path());
  }
}

// A level-9 tiger hands over: its turn aura, turn marker and waiting pose go, its controller
// stops. Its event listener stays on.
void putOutTiger(vel::GameObject* tiger) {
  if (tiger == nullptr) return;
  vel::hide(vel::childAt(tiger, {0, 5}));
  vel::hide(vel::childAt(tiger, {0, 4}));
  vel::hide(vel::childAt(tiger, {0, 0}));
  gameplay::enableController(tiger, false);
}

void setFlag(vel::GameObject* o, const char* flag, bool value) {
  if (o == nullptr) return;
  if (auto* a = o->get<vel::Animator>()) {
    a->setBool(flag, value);
  } else {
    vel::logWarning("no Animator on " + o->path());
  }
}

}  // namespace

void GameplayHandlerScript::level1() {
  vel::show(blackscreen);
  vel::hide(GameplayButtons);
  vel::hide(Player);
  vel::show(levelChild({4}));
  invokeAfter("blcakofF", 1);
  invokeAfter("Comp", 4);
}

void GameplayHandlerScript::blcakofF() {
  vel::hide(blackscreen);
}

void GameplayHandlerScript::level4() {
  vel::hide(GameplayButtons);
  vel::show(levelChild({3}));
  vel::hide(levelChild({2}));
  vel::hide(levelChild({1}));
  hideBody(Player);
}

void GameplayHandlerScript::level15() {
  vel::hide(levelChild({2}));
  vel::show(levelChild({3}));
  hideBody(Player);
}

void GameplayHandlerScript::nine() {
  vel::show(levelChild({4}));
  for (long i = 0; i < 3; ++i) vel::hide(vel::elementAt(Tigers9, i, kTigers9));
  hideBody(Player);
}

void GameplayHandlerScript::tiger1() {
  handOverTo(0);
}

void GameplayHandlerScript::tiger2() {
  handOverTo(1);
}

void GameplayHandlerScript::tiger3() {
  handOverTo(2);
}

void GameplayHandlerScript::handOverTo(int n) {
  vel::hide(magicbuttons);

  if (kPutOut[n] == kThePlayer) {
    vel::hide(vel::childAt(Player, {0, 5}));
    gameplay::enableController(Player, false);
  } else {
    putOutTiger(vel::elementAt(Tigers9, kPutOut[n], kTigers9));
  }

  if (vel::GameObject* tiger = vel::elementAt(Tigers9, n, kTigers9)) {
    vel::show(vel::childAt(tiger, {0, 5}));
    vel::show(vel::childAt(tiger, {0, 4}));
    vel::hide(vel::childAt(tiger, {0, 0}));
    gameplay::enableController(tiger, true);
    enable<vel::ControllerEventListener>(tiger, "ControllerEventListener");
  }

  if (vel::GameObject* prey = vel::elementAt(ibex, n, kIbex)) {
    vel::show(prey);
    gameplay::enableMarker(prey);
    enable<EnemyScript>(prey, "EnemyScript");
  }
}

void GameplayHandlerScript::CP() {
  const std::string& id = vel::settings().otherTitleId;
  // An empty identifier would open a details page of no title.
  if (id.empty()) {
    vel::logWarning("CP: no store identifier of the other title in the settings");
    return;
  }
  vel::links().openStorePage(id);  // a failure is in the log; the level plays on
}

vel::Sequence GameplayHandlerScript::cuttutu() {
  vel::show(cutscenetuto);
  vel::hide(GameplayUI);
  vel::hide(TutorialUI);
  co_await vel::waitSeconds(10);

  setFlag(tigertuto, "Rest", false);
  co_await vel::waitSeconds(1);

  tuto = true;
  setFlag(tigertuto, "Walk", true);
  if (tigertuto != nullptr)
    tigertuto->setPosition(tigertuto->position() + tigertuto->forward() * vel::time::deltaTime());
  co_await vel::waitSeconds(4);

  vel::show(blackscreen);
  co_await vel::waitSeconds(2);

  vel::hide(blackscreen);
  vel::hide(cutscenetuto);
  vel::show(TutorialUI);
}

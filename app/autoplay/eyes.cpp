/*
 * Turns the engine's current scene into a `View` that the bot and the monkey decide from. `look`
 * empties the lists of the view it is given, reads the controls and texts, works out which animal
 * the stick moves, then reads the map dots and finally the things around that animal, so the last
 * step needs the position found before it. The lookups on `View` are plain searches of those
 * lists. Buttons, fields and string views point into the scene's objects, so a view is only good
 * until that scene changes and has to be taken afresh.
 */
#include "app/autoplay/eyes.h"

#include <array>
#include <cmath>

#include "engine/engine.h"
#include "platform/components/animal_controller.h"
#include "platform/components/animator.h"
#include "platform/components/box_collider.h"
#include "platform/components/button.h"
#include "platform/components/input_field.h"
#include "platform/components/joystick.h"
#include "platform/components/minimap_marker.h"
#include "platform/components/sphere_collider.h"
#include "platform/components/text.h"

namespace vel::autoplay {

namespace {

// Minimap dot colours as the map legend gives them; a dot is read as the nearest one.
struct Legend {
  Vec3 colour;
  MarkerKind kind;
};
constexpr std::array<Legend, 8> kLegend = {{
    {{1, 0.2f, 0.2f}, MarkerKind::Prey},
    {{1, 0.4f, 0.3f}, MarkerKind::Item},  // a prey item to pick up
    {{0.2f, 0.6f, 1}, MarkerKind::Ally},
    {{0.3f, 0.6f, 1}, MarkerKind::Item},  // a power stone
    {{0.2f, 1, 0.3f}, MarkerKind::Goal},
    {{0.3f, 0.9f, 0.3f}, MarkerKind::Item},  // a plant
    {{1, 0.9f, 0.2f}, MarkerKind::Checkpoint},
    {{1, 0.6f, 0.1f}, MarkerKind::Ground},
}};

// Takes the entry with the smallest squared distance, then accepts it only below 0.01, a colour
// distance of 0.1. Both steps matter because some entries lie within 0.1 of each other: {0.26,
// 0.6, 1} is 0.0036 from the ally blue and 0.0016 from the power stone blue, so it reads as an
// item. On a tie the earlier entry wins.
MarkerKind readDot(Vec3 c) {
  float best = 1e9f;
  MarkerKind kind = MarkerKind::Other;
  for (const Legend& l : kLegend) {
    const Vec3 d = c - l.colour;
    const float e = d.dot(d);
    if (e < best) {
      best = e;
      kind = l.kind;
    }
  }
  return best < 0.01f ? kind : MarkerKind::Other;
}

// What a thing in the world looks like, from its kind.
bool thingKind(const GameObject& o, ThingKind& kind) {
  // Tags are tested before components, so a tagged object keeps its tag's kind even if it carries
  // one of the scripts too. On false, `kind` is left unset and must not be read.
  const std::string& tag = o.tag();
  if (tag == "Coin")
    kind = ThingKind::Coin;
  else if (tag == "Ghost")
    kind = ThingKind::Prey;
  else if (tag == "Plant")
    kind = ThingKind::Plant;
  else if (tag == "power")
    kind = ThingKind::Power;
  else if (tag == "Complete")
    kind = ThingKind::Goal;
  else if (tag == "c1" || tag == "c2" || tag == "c3" || tag == "c4" || tag == "Check1" ||
           tag == "Check2")
    kind = ThingKind::Checkpoint;
  else if (o.get("EndScript") != nullptr)
    kind = ThingKind::Finish;  // a race's finish line
  else if (o.get("EnemyScript") != nullptr) {
    // A fallen animal lies still: it is no longer prey.
    const auto* a = o.get<Animator>();
    if (a != nullptr && a->getBool("Dead")) return false;
    kind = ThingKind::Animal;
  } else
    return false;
  return true;
}

// Unit direction on the ground: {3, 7, 4} gives {0.6, 0, 0.8}. A vector pointing straight up or
// down has no ground direction and gives +z, which avoids dividing by zero.
Vec3 flat(Vec3 v) {
  v.y = 0;
  const float l = std::sqrt(v.x * v.x + v.z * v.z);
  return l > 1e-6f ? Vec3{v.x / l, 0, v.z / l} : Vec3{0, 0, 1};
}

}  // namespace

// With several texts of the same object name, the first in scene order wins. An empty result can
// also mean that the text is on screen but blank.
std::string_view View::text(std::string_view objectName) const {
  for (const auto& [name, t] : namedTexts)
    if (name == objectName) return t;
  return {};
}

bool View::showsText(std::string_view s) const {
  for (std::string_view t : titles)
    if (t == s) return true;
  return false;
}

// Label and name are tested together for each button in turn, so an earlier button matching by
// name comes before a later one matching by label.
Button* View::button(std::string_view labelOrName) const {
  for (const SeenButton& b : buttons)
    if (b.label == labelOrName || b.name == labelOrName) return b.button;
  return nullptr;
}

void look(Engine& engine, View& view) {
  view.buttons.clear();
  view.titles.clear();
  view.namedTexts.clear();
  view.fields.clear();
  view.markers.clear();
  view.things.clear();
  // `me`, `facing` and `myScale` are not reset here: without a steered animal they keep the values
  // of an earlier look, so read them only while `steering` is true.
  view.steering = false;
  Scene* scene = engine.scene();
  if (scene == nullptr) {
    view.scene.clear();
    return;
  }
  view.scene = scene->name;

  for (Component* c : scene->componentsOf(Button::bindings())) {
    auto* b = static_cast<Button*>(c);
    if (!b->interactable || !b->isActiveAndEnabled()) continue;
    const std::string& name = b->object().name();
    view.buttons.push_back({b, b->label.empty() ? std::string_view(name) : b->label, name});
  }
  for (Component* c : scene->componentsOf(Text::bindings())) {
    auto* t = static_cast<Text*>(c);
    if (!t->isActiveAndEnabled()) continue;
    view.titles.push_back(t->text);
    view.namedTexts.emplace_back(t->object().name(), t->text);
  }
  for (Component* c : scene->componentsOf(InputField::bindings()))
    if (c->isActiveAndEnabled()) view.fields.push_back(static_cast<InputField*>(c));

  // The animal the stick moves: the joystick's, unless the stick has passed to another
  // animal (as in a hand-over between tigers), which a player sees by who walks.
  auto answersStick = [](GameObject* o) {
    // A joystick may have no animal, so the null test has to come first.
    if (o == nullptr || o->destroyed() || !o->activeInHierarchy()) return false;
    const auto* ac = o->get<AnimalController>();
    return ac != nullptr && ac->enabled() && ac->playerDriven;
  };
  GameObject* animal = nullptr;
  bool stickShown = false;
  for (Component* c : scene->componentsOf(Joystick::bindings())) {
    auto* j = static_cast<Joystick*>(c);
    if (!j->isActiveAndEnabled()) continue;
    stickShown = true;
    // If several sticks are shown, the last one whose animal answers decides.
    if (answersStick(j->animal)) animal = j->animal;
  }
  // The wider search runs only while a stick is on screen. During a cutscene or a menu without
  // one, an animal still flagged as player driven does not count as steered.
  if (stickShown && animal == nullptr) {
    for (Component* c : scene->componentsOf(AnimalController::bindings()))
      if (answersStick(&c->object())) {
        animal = &c->object();
        break;
      }
  }
  if (animal != nullptr) {
    view.steering = true;
    view.me = animal->position();
    view.facing = flat(animal->forward());
    view.myScale = animal->lossyScale().z;
  }

  // Read before the return below, so the map dots are there even when no animal is steered.
  for (Component* c : scene->componentsOf(MinimapMarker::bindings())) {
    auto* m = static_cast<MinimapMarker*>(c);
    if (m->shown()) view.markers.push_back({m->object().position(), readDot(m->colour)});
  }

  // Sight is measured from `view.me`, which is fresh only when an animal was found.
  if (animal == nullptr) return;
  // Runs once per collider, so an object with both a box and a sphere gives two equal entries.
  auto sight = [&](Component* c) {
    if (!c->isActiveAndEnabled()) return;
    GameObject& o = c->object();
    if (&o == animal) return;
    ThingKind kind;
    if (!thingKind(o, kind)) return;
    const Vec3 p = o.position();
    const Vec3 d = p - view.me;
    // Squared distances spare a root, and height is ignored: something 48 across and 64 ahead
    // gives 2304 + 4096 = 6400, exactly 80 squared, and is still in sight.
    if (d.x * d.x + d.z * d.z > kSightRange * kSightRange) return;
    const auto* m = o.get<MinimapMarker>();
    view.things.push_back({p, kind, m != nullptr && m->shown()});
  };
  for (Component* c : scene->componentsOf(BoxCollider::bindings())) sight(c);
  for (Component* c : scene->componentsOf(SphereCollider::bindings())) sight(c);
}

}  // namespace vel::autoplay

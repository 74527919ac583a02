/*
 * Turns the current scene into a View, in two ways. The free look reads controls, texts, markers
 * and things straight from the components, while PlayerEye::look lays the screen out first and
 * keeps only what a pointer or the camera reaches. Both clear the view, return early when there is
 * no scene, and call steeredAnimal after the controls; the animal's position is then the centre
 * for judging what is in sight, and without an animal no things are listed. The texts in a view
 * filled by the free look point into the scene's own strings, whereas PlayerEye::look ends in
 * keepTexts on every path.
 */
#include "app/autoplay/eyes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine.h"
#include "engine/ui/ui_interaction.h"
#include "engine/ui/ui_layout.h"
#include "platform/components/animal_controller.h"
#include "platform/components/animator.h"
#include "platform/components/box_collider.h"
#include "platform/components/button.h"
#include "platform/components/camera.h"
#include "platform/components/input_field.h"
#include "platform/components/joystick.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/minimap_marker.h"
#include "platform/components/orbit_camera.h"
#include "platform/components/sphere_collider.h"
#include "platform/components/text.h"

namespace vel::autoplay {

namespace {

// Minimap dot colours as the map legend gives them; a dot is read as the nearest one.
struct Legend {
  Vec3 colour;
  MarkerKind kind;
};
// The closest two entries of different kinds, Ally and the power stone, differ by 0.1 in red
// alone, a squared distance of 0.01. Moving either colour can therefore change how the other's
// dots are read.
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

// Keeps the entry with the smallest squared distance; on a tie the earlier entry stays, because
// the comparison is strict.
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
  // The bound is on the squared distance, so a dot must lie within 0.1 of its entry. {1, 0.25,
  // 0.2} is 0.0025 from Prey and is read as that; white is 0.65 from its nearest entry,
  // Checkpoint, and becomes Other.
  return best < 0.01f ? kind : MarkerKind::Other;
}

// What a thing in the world looks like, from its kind.
bool thingKind(const GameObject& o, ThingKind& kind) {
  // Tags are tried before scripts, so an object tagged "Coin" is a coin whatever scripts it has.
  // `kind` is written only when the result is true.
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
    // An animal without an Animator cannot be read as fallen and still counts as prey.
    if (a != nullptr && a->getBool("Dead")) return false;
    kind = ThingKind::Animal;
  } else
    return false;
  return true;
}

// The direction along the ground, at length 1: {3, 5, 4} gives {0.6, 0, 0.8}. A vector pointing
// straight up or down has no such direction and gives {0, 0, 1} instead of a division by zero.
Vec3 flat(Vec3 v) {
  v.y = 0;
  const float l = std::sqrt(v.x * v.x + v.z * v.z);
  return l > 1e-6f ? Vec3{v.x / l, 0, v.z / l} : Vec3{0, 0, 1};
}

// Leaves `me`, `facing`, `myScale` and `cameraYaw` at their last values, so the first three mean
// something only while `steering` is true. The lists keep their storage for the next look.
void clear(View& view) {
  view.buttons.clear();
  view.titles.clear();
  view.namedTexts.clear();
  view.fields.clear();
  view.markers.clear();
  view.things.clear();
  view.steering = false;
  view.sceneKey = nullptr;
}

void readTexts(Scene& scene, View& view) {
  for (Component* c : scene.componentsOf(Text::bindings())) {
    auto* t = static_cast<Text*>(c);
    if (!t->isActiveAndEnabled()) continue;
    view.titles.push_back(t->text);
    view.namedTexts.emplace_back(t->object().name(), t->text);
  }
}

// The animal the stick moves: the joystick's, unless the stick has passed to another
// animal (as in a hand-over between tigers), which a player sees by who walks.
GameObject* steeredAnimal(Scene& scene, View& view) {
  // A joystick can still refer to an animal that is gone or no longer driven, so each of these
  // conditions has to hold before the animal counts as steered.
  auto answersStick = [](GameObject* o) {
    if (o == nullptr || o->destroyed() || !o->activeInHierarchy()) return false;
    const auto* ac = o->get<AnimalController>();
    return ac != nullptr && ac->enabled() && ac->playerDriven;
  };
  GameObject* animal = nullptr;
  bool stickShown = false;
  // There is no break here: with several joysticks on screen, the last one whose animal answers
  // wins.
  for (Component* c : scene.componentsOf(Joystick::bindings())) {
    auto* j = static_cast<Joystick*>(c);
    if (!j->isActiveAndEnabled()) continue;
    stickShown = true;
    if (answersStick(j->animal)) animal = j->animal;
  }
  // Only a visible stick allows this search, so nothing is steered while the joystick is hidden,
  // as under a dialog. The first animal in scene order that answers is taken.
  if (stickShown && animal == nullptr) {
    for (Component* c : scene.componentsOf(AnimalController::bindings()))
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
  return animal;
}

// Calls `seen(object, kind)` for every thing of a kind the bot tells apart, but `animal`.
template <class F>
void eachThing(Scene& scene, const GameObject* animal, F&& seen) {
  // The steered animal has to be left out here, since it may carry the same scripts and colliders
  // as the others.
  auto visit = [&](Component* c) {
    if (!c->isActiveAndEnabled()) return;
    GameObject& o = c->object();
    ThingKind kind;
    if (&o != animal && thingKind(o, kind)) seen(o, kind);
  };
  // Things are found through their colliders: one without a box or sphere collider is not seen,
  // and one with several is passed on once for each.
  for (Component* c : scene.componentsOf(BoxCollider::bindings())) visit(c);
  for (Component* c : scene.componentsOf(SphereCollider::bindings())) visit(c);
}

}  // namespace

// Object names may repeat; the first visible one in scene order wins. The result lives only as
// long as the strings the view points at.
std::string_view View::text(std::string_view objectName) const {
  for (const auto& [name, t] : namedTexts)
    if (name == objectName) return t;
  return {};
}

// Compares the whole text, case included: "Play" is not found in "Play again".
bool View::showsText(std::string_view s) const {
  for (std::string_view t : titles)
    if (t == s) return true;
  return false;
}

// Label and name are tested together for each button, so an earlier button with a matching name
// beats a later one with a matching label.
Button* View::button(std::string_view labelOrName) const {
  for (const SeenButton& b : buttons)
    if (b.label == labelOrName || b.name == labelOrName) return b.button;
  return nullptr;
}

// To be called once after the lists are filled: the texts must still lie outside `kept_`, because
// it is emptied before they are copied.
void View::keepTexts() {
  std::size_t size = 0;
  for (const SeenButton& b : buttons) size += b.label.size() + b.name.size();
  for (std::string_view t : titles) size += t.size();
  for (const auto& [name, t] : namedTexts) size += name.size() + t.size();
  kept_.clear();
  kept_.reserve(size);  // no reallocation below: the views into it stay good
  auto keep = [&](std::string_view& s) {
    // Each text is found again by its offset. A button labelled "Play" and named "PlayBtn" needs 4
    // + 7 characters, with the label at 0 and the name at 4.
    const std::size_t at = kept_.size();
    kept_.append(s);
    s = std::string_view(kept_).substr(at, s.size());
  };
  for (SeenButton& b : buttons) keep(b.label), keep(b.name);
  for (std::string_view& t : titles) keep(t);
  for (auto& [name, t] : namedTexts) keep(name), keep(t);
}

void look(Engine& engine, View& view) {
  clear(view);
  Scene* scene = engine.scene();
  if (scene == nullptr) {
    view.scene.clear();
    return;
  }
  view.scene = scene->name;
  view.sceneKey = scene;

  for (Component* c : scene->componentsOf(Button::bindings())) {
    auto* b = static_cast<Button*>(c);
    if (!b->interactable || !b->isActiveAndEnabled()) continue;
    const std::string& name = b->object().name();
    // A button without a caption is listed under its object's name, so it can still be found by
    // label. Its place on the screen stays 0, 0 here.
    view.buttons.push_back({b, b->label.empty() ? std::string_view(name) : b->label, name});
  }
  readTexts(*scene, view);
  for (Component* c : scene->componentsOf(InputField::bindings()))
    if (c->isActiveAndEnabled()) {
      auto* f = static_cast<InputField*>(c);
      view.fields.push_back({f, f->text.empty()});
    }

  GameObject* animal = steeredAnimal(*scene, view);

  // Read before the test for an animal, so markers are listed even when nothing is steered, at
  // their true positions and at any distance.
  for (Component* c : scene->componentsOf(MinimapMarker::bindings())) {
    auto* m = static_cast<MinimapMarker*>(c);
    if (m->shown()) view.markers.push_back({m->object().position(), readDot(m->colour)});
  }

  if (animal == nullptr) return;
  eachThing(*scene, animal, [&](GameObject& o, ThingKind kind) {
    const Vec3 p = o.position();
    const Vec3 d = p - view.me;
    // Height is ignored and the edge is included: a thing 48 east and 64 north gives 2304 + 4096 =
    // 6400, exactly 80 squared, and is still seen.
    if (d.x * d.x + d.z * d.z > kSightRange * kSightRange) return;
    const auto* m = o.get<MinimapMarker>();
    view.things.push_back({p, kind, m != nullptr && m->shown()});
  });
}

PlayerEye::PlayerEye(Engine& engine)
    : engine_(engine),
      layout_(std::make_unique<UiLayout>()),
      pointer_(std::make_unique<UiInteraction>(engine)) {}

// Defined here because the header only declares UiLayout and UiInteraction, and unique_ptr needs
// the full types to delete them.
PlayerEye::~PlayerEye() = default;

void PlayerEye::look(View& view) {
  clear(view);
  Scene* scene = engine_.scene();
  if (scene == nullptr) {
    view.scene.clear();
    view.keepTexts();
    return;
  }
  view.scene = scene->name;
  view.sceneKey = scene;
  readTexts(*scene, view);

  // The screen as the window lays it out; what a pointer reaches at a control's centre.
  layout_->update(*scene, kScreenWidth, kScreenHeight);
  // The pointer works from the layout, so this comes after the update, and `reach_` has to be
  // filled before the loop below tests buttons against it.
  pointer_->refresh(*layout_);
  pointer_->reachable(reach_);
  const UiNode* minimap = nullptr;
  for (const UiNode& n : layout_->nodes()) {
    if (!n.shown) continue;
    const float x = n.rect.x + n.rect.w / 2, y = n.rect.y + n.rect.h / 2;
    if (n.object->name() == "Minimap") minimap = &n;
    if (auto* b = n.object->get<Button>();
        b != nullptr && std::find(reach_.begin(), reach_.end(), b) != reach_.end()) {
      const std::string& name = b->object().name();
      view.buttons.push_back({b, b->label.empty() ? std::string_view(name) : b->label, name, x, y});
    }
    // A field covered by something else at its centre is left out, because the hit there is not
    // this field.
    if (auto* f = n.object->get<InputField>(); f != nullptr && pointer_->hit(x, y).field == f)
      view.fields.push_back({f, f->text.empty(), x, y});
  }

  GameObject* animal = steeredAnimal(*scene, view);
  // Unlike the free look, this one lists no markers without an animal, since the map is drawn
  // around it.
  if (animal == nullptr) {
    view.keepTexts();
    return;
  }

  // The minimap, as drawn around the animal: a square `kMinimapRange` to each edge.
  if (minimap != nullptr)
    for (Component* c : scene->componentsOf(MinimapMarker::bindings())) {
      auto* m = static_cast<MinimapMarker*>(c);
      if (!m->shown() || &m->object() == animal) continue;
      Vec3 d = m->object().position() - view.me;
      d.y = 0;
      // The larger of the two offsets decides, as the map is square. A marker at (120, 30) has
      // edge 2 and is drawn at (60, 15): same direction, moved to the border.
      const float edge = std::max(std::fabs(d.x), std::fabs(d.z)) / kMinimapRange;
      if (edge > 1) d = d * (1 / edge);
      view.markers.push_back({view.me + d, readDot(m->colour)});
    }

  // The world through the camera: a thing is seen where its point on the screen, to the
  // pixel, sends a ray that meets the ground at the animal's feet.
  const Camera* camera = Camera::current();
  if (camera != nullptr) {
    const Vec3 eye = camera->object().position();
    const Quat turn = camera->object().rotation();
    const Quat back = turn.inverse();
    // Zero looks along +z and 90 along +x; the factor turns radians into degrees.
    view.cameraYaw = std::atan2(turn.forward().x, turn.forward().z) * 57.2957795f;
    // Tangent of half the vertical field of view; dividing by 360 halves the angle while turning
    // it into radians. At 60 degrees `ty` is about 0.577 and `tx`, widened by 16:9, about 1.026.
    // The clamp keeps both finite and above zero, as they are divisors below.
    const float ty = std::tan(std::clamp(camera->fieldOfView, 5.0f, 170.0f) * 3.14159265f / 360);
    const float tx = ty * kScreenWidth / kScreenHeight;
    // What hides a thing: the trees and rocks of the land and of the scene.
    obstacles_.clear();
    // The first active orbit camera with a layer of 0 or more decides which meshes hide things.
    // Without one, only the engine's own view obstacles do.
    for (Component* c : scene->componentsOf(OrbitCamera::bindings())) {
      const int layer = static_cast<OrbitCamera*>(c)->obstacleLayer;
      if (!c->isActiveAndEnabled() || layer < 0) continue;
      for (Component* m : scene->componentsOf(MeshRenderer::bindings()))
        if (m->object().layer() == layer && m->isActiveAndEnabled())
          obstacles_.push_back(uprightOf(m->object()));
      break;
    }
    auto hidden = [&](Vec3 p) {
      // The line of sight goes to a point half a unit above the thing's position rather than to
      // its base.
      const Vec3 body = p + Vec3{0, 0.5f, 0};
      if (engine_.viewObstacles().cast(eye, body, 0) < 1) return true;
      for (const Upright& u : obstacles_)
        if (castUpright(u, eye, body, 0) < 1) return true;
      return false;
    };
    eachThing(*scene, animal, [&](GameObject& o, ThingKind kind) {
      const Vec3 p = o.position();
      const Vec3 rel = p - eye;
      if (rel.dot(rel) > std::pow(camera->drawDistance(o.layer()), 2.0f)) return;
      const Vec3 local = back.rotate(rel);
      if (local.z < 0.1f) return;  // behind the camera
      // Screen coordinates from -1 to 1, with 0, 0 in the middle. The test above also keeps
      // `local.z` away from zero.
      const float sx = local.x / (local.z * tx), sy = local.y / (local.z * ty);
      if (std::fabs(sx) > 1 || std::fabs(sy) > 1) return;  // off the screen
      // The cheaper range and screen tests come first, since this one may walk through all the
      // obstacles.
      if (hidden(p)) return;
      // Snaps to whole pixels, so the position found below is only as exact as the screen: the
      // further off a thing is, the more ground one pixel spans.
      const float px = std::round((sx + 1) / 2 * kScreenWidth) / kScreenWidth * 2 - 1;
      const float py = std::round((sy + 1) / 2 * kScreenHeight) / kScreenHeight * 2 - 1;
      const Vec3 ray = turn.rotate({px * tx, py * ty, 1});
      if (ray.y > -1e-4f || eye.y <= view.me.y) return;  // on or above the horizon
      // With the eye at height 12, the animal at 2 and `ray.y` at -0.5, this is -10 / -0.5 = 20,
      // and the point lies at height 2. A ray that does not fall, or an eye below the animal,
      // would have no such point ahead.
      const float along = (view.me.y - eye.y) / ray.y;
      view.things.push_back({eye + ray * along, kind, false});
    });
  }
  for (SeenThing& t : view.things)
    for (const SeenMarker& m : view.markers) {
      // The reach of 2.5 allows for the shift that the snapping to pixels causes. A marker moved
      // in to the map's border no longer lies on its own distant thing, so that thing stays
      // unmarked.
      const float dx = m.position.x - t.position.x, dz = m.position.z - t.position.z;
      if (dx * dx + dz * dz < 2.5f * 2.5f) t.marked = true;
    }
  view.keepTexts();
}

}  // namespace vel::autoplay

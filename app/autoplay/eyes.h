// What the bot sees: the scene read the way a player reads the screen. It looks only at what a
// player has in front of them: the visible, clickable controls and their labels, the visible
// texts (titles, the HUD, the objective), the input fields, the animal that the on-screen
// joystick steers, the markers on the minimap (a coloured dot at a world position) and the
// things in sight around the animal (wild animals, coins, items lying about).
//
// `lookAsPlayer` is the stricter eye of the handicapped bot: it sees things only where the
// camera puts them on the screen, the minimap as drawn (60 m to its edge) and the controls a
// pointer can reach, each with its place on the screen.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/view_obstacles.h"
#include "platform/math.h"

namespace vel {
class Button;
class Engine;
class GameObject;
class InputField;
class UiInteraction;
class UiLayout;
}  // namespace vel

namespace vel::autoplay {

// The kinds a player tells apart on the minimap by the dot's colour.
enum class MarkerKind { Prey, Ally, Goal, Checkpoint, Ground, Item, Other };

struct SeenButton {
  Button* button;
  std::string_view label;  // the caption; the object's name when it has none
  std::string_view name;   // the control's name, as a player tells icons apart
  float x = 0, y = 0;      // its centre in window pixels (lookAsPlayer only)
};

struct SeenField {
  InputField* field;
  bool empty = true;
  float x = 0, y = 0;  // its centre in window pixels (lookAsPlayer only)
};

struct SeenMarker {
  Vec3 position;
  MarkerKind kind;
};

// Something in sight near the animal.
enum class ThingKind { Animal, Coin, Prey, Plant, Power, Checkpoint, Goal, Finish };
struct SeenThing {
  Vec3 position;
  ThingKind kind;
  bool marked = false;  // it carries a marker shown on the minimap
};

struct View {
  std::string scene;
  std::vector<SeenButton> buttons;       // visible, enabled and interactable
  std::vector<std::string_view> titles;  // every visible text, in scene order
  std::vector<SeenField> fields;         // visible input fields
  bool steering = false;                 // a joystick is on screen with an animal
  Vec3 me;                               // the steered animal's position
  Vec3 facing{0, 0, 1};                  // and where it faces (flat)
  float myScale = 1;
  float cameraYaw = 0;  // where the view looks, in degrees about the up axis
  std::vector<SeenMarker> markers;
  std::vector<SeenThing> things;  // within `kSightRange` of the animal

  // A HUD or dialog text, by its object's name ("" when not on screen).
  std::string_view text(std::string_view objectName) const;
  bool showsText(std::string_view s) const;
  // The visible button with this label (or name), or nullptr.
  Button* button(std::string_view labelOrName) const;

  std::vector<std::pair<std::string_view, std::string_view>> namedTexts;  // name, text
  const void* sceneKey = nullptr;  // tells one scene instance from the next; never followed

  // Copies the texts the view points at into the view itself, so that it stays readable
  // after the scene has changed them (a remembered view). Keeps its storage between calls.
  void keepTexts();

 private:
  std::string kept_;
};

constexpr float kSightRange = 80.0f;

// Looks at the engine's current scene. Costs one pass over the scene's buttons, texts,
// markers and colliders.
void look(Engine& engine, View& view);

// The minimap's reach, as the window draws it: north up, this many metres from the animal to
// the map's edge in each direction; a marker further away sits on the edge.
constexpr float kMinimapRange = 60.0f;
// The window the player's eye looks at (the UI's reference canvas).
constexpr float kScreenWidth = 1920, kScreenHeight = 1080;

// The eye of the handicapped bot (see above). It looks at the screen laid out as the window
// lays it out: the controls and fields a pointer reaches at their centres, with their places;
// things only where the current camera shows them on the screen, within its draw distance and
// with no tree or rock between (the land's and the scene's on the view's obstacle layer), each
// placed where its point on the screen (to the pixel) meets the ground under the animal;
// the minimap's markers (while the map is shown) where it draws them, those beyond its reach
// at its edge; a thing is marked when a minimap dot lies where it stands. Its views keep their
// texts (keepTexts), so they can be remembered.
class PlayerEye {
 public:
  explicit PlayerEye(Engine& engine);
  ~PlayerEye();
  void look(View& view);

 private:
  Engine& engine_;
  std::unique_ptr<UiLayout> layout_;
  std::unique_ptr<UiInteraction> pointer_;  // what a pointer reaches
  std::vector<Button*> reach_;
  std::vector<Upright> obstacles_;
};

}  // namespace vel::autoplay

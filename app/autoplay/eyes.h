// What the bot sees: the scene read the way a player reads the screen. It looks only at what a
// player has in front of them: the visible, clickable controls and their labels, the visible
// texts (titles, the HUD, the objective), the input fields, the animal that the on-screen
// joystick steers, the markers on the minimap (a coloured dot at a world position) and the
// things in sight around the animal (wild animals, coins, items lying about).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace vel {
class Button;
class Engine;
class GameObject;
class InputField;
}  // namespace vel

namespace vel::autoplay {

// The kinds a player tells apart on the minimap by the dot's colour.
enum class MarkerKind { Prey, Ally, Goal, Checkpoint, Ground, Item, Other };

struct SeenButton {
  Button* button;
  std::string_view label;  // the caption; the object's name when it has none
  std::string_view name;   // the control's name, as a player tells icons apart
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
  std::vector<InputField*> fields;       // visible input fields
  bool steering = false;                 // a joystick is on screen with an animal
  Vec3 me;                               // the steered animal's position
  Vec3 facing{0, 0, 1};                  // and where it faces (flat)
  float myScale = 1;
  std::vector<SeenMarker> markers;
  std::vector<SeenThing> things;  // within `kSightRange` of the animal

  // A HUD or dialog text, by its object's name ("" when not on screen).
  std::string_view text(std::string_view objectName) const;
  bool showsText(std::string_view s) const;
  // The visible button with this label (or name), or nullptr.
  Button* button(std::string_view labelOrName) const;

  std::vector<std::pair<std::string_view, std::string_view>> namedTexts;  // name, text
};

constexpr float kSightRange = 80.0f;

// Looks at the engine's current scene. Costs one pass over the scene's buttons, texts,
// markers and colliders.
void look(Engine& engine, View& view);

}  // namespace vel::autoplay

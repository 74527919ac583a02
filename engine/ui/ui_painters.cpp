/*
 * Walks the laid-out nodes in order and runs the matching painter for the enabled components of
 * each shown one, in component order. Painters read the frame's shared state from PaintFrame and
 * pass notes to later painters of the same object through ObjectPaint. Component order therefore
 * matters: a Button must come before its Image for the sprite to make room for the label, and an
 * Image before its Minimap for the markers to appear. The label is held back until the object's
 * other parts are drawn.
 */
#include "engine/ui/ui_painters.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene.h"
#include "engine/ui/ui_interaction.h"
#include "platform/components/button.h"
#include "platform/components/controller_event.h"
#include "platform/components/image.h"
#include "platform/components/input_field.h"
#include "platform/components/joystick.h"
#include "platform/components/minimap.h"
#include "platform/components/minimap_marker.h"
#include "platform/components/text.h"
#include "platform/object.h"

namespace vel {

namespace {

// What every painter of one frame sees.
struct PaintFrame {
  // UiPainter::paint fills the members up to `arrows` by position, so their order must match its
  // initialiser.
  UiDrawList& list;
  const Scene& scene;
  const UiLayout& layout;
  // May be null. The four widget pointers below then stay null as well, so no widget looks
  // hovered, held, focused or edited.
  const UiInteraction* interaction;
  const UiLook& look;
  UiSpriteSource& sprites;
  std::vector<EdgeArrow>& arrows;
  const Button* hovered = nullptr;
  const Button* held = nullptr;
  const Button* focused = nullptr;
  const InputField* editing = nullptr;
  const GameObject* steered = nullptr;  // the animal a shown joystick steers
  bool playing = false;                 // a level is played: its joystick is shown
};

// What the painters of one object share: its button, whose label is painted after them, and
// what its image drew.
struct ObjectPaint {
  // Set when the Button is painted, and left null if that component is disabled, which also drops
  // the label.
  const Button* button = nullptr;
  bool labelBelow = false;
  bool image = false;                    // a plain or filled image (not a ring, not radial)
  const UiSpriteRect* sprite = nullptr;  // the sprite it drew
};

using Painter = void (*)(PaintFrame&, const UiNode&, const Component&, ObjectPaint&);

// Other strings, the empty one included, mean centred.
UiAlign alignOf(const std::string& a) {
  return a == "left" ? UiAlign::Left : a == "right" ? UiAlign::Right : UiAlign::Centre;
}

void paintButton(PaintFrame& f, const UiNode& n, const Component& comp, ObjectPaint& o) {
  const auto& b = static_cast<const Button&>(comp);
  const UiRect& r = n.rect;
  o.button = &b;
  const bool off = !b.interactable;
  // The first match wins: a disabled button ignores the pointer, and a held one looks pressed even
  // while hovered.
  const UiColour base = off               ? UiColour{0.30f, 0.30f, 0.30f, 0.92f}
                        : &b == f.held    ? UiColour{0.09f, 0.19f, 0.12f, 0.96f}
                        : &b == f.hovered ? UiColour{0.26f, 0.46f, 0.30f, 0.96f}
                                          : UiColour{0.16f, 0.32f, 0.21f, 0.94f};
  f.list.rect(r, base);
  f.list.frame(r, std::max(1.0f, 2 * n.scale), {1, 1, 1, off ? 0.15f : 0.35f});
  // The focus frame lies 3 units outside the button on all sides and does not grow with the scale.
  if (&b == f.focused) f.list.frame({r.x - 3, r.y - 3, r.w + 6, r.h + 6}, 3, {1, 0.85f, 0.2f, 1});
}

// The ring, and the knob where the pointer holds it.
void paintJoystick(PaintFrame& f, const Joystick& j, const UiRect& r, const UiSpriteRect* sp,
                   UiColour c) {
  const float rad = std::min(r.w, r.h) / 2;
  const UiStick at = f.interaction ? f.interaction->stick() : UiStick{};
  // With a radius of 100, a stick at x = 1 moves the knob 62 to the right; the plain knob's radius
  // of 38 then just reaches the ring's rim.
  const float kx = r.x + r.w / 2 + at.x * rad * 0.62f;
  // Subtracted because y grows downwards on the canvas while a positive stick y moves the knob up.
  const float ky = r.y + r.h / 2 - at.y * rad * 0.62f;
  if (sp != nullptr)
    f.list.sprite(r, *sp, c);
  else
    f.list.disc(r.x + r.w / 2, r.y + r.h / 2, rad, {c.r, c.g, c.b, 0.28f});
  // An empty name skips the lookup; that and a sprite that is not found both end in the plain
  // disc.
  if (const UiSpriteRect* k = j.knobSprite.empty() ? nullptr : f.sprites.sprite(j.knobSprite))
    f.list.sprite({kx - rad * 0.4f, ky - rad * 0.4f, rad * 0.8f, rad * 0.8f}, *k, c);
  else
    f.list.disc(kx, ky, rad * 0.38f, {1, 1, 1, 0.75f});
}

// What has recharged shows bright over a light pie; the rest waits dimmed.
void paintRadial(PaintFrame& f, const UiRect& box, const UiSpriteRect* sp, UiColour c, float fill) {
  const float cx = box.x + box.w / 2, cy = box.y + box.h / 2, rad = std::min(box.w, box.h) / 2;
  if (sp == nullptr) return f.list.disc(cx, cy, rad, c, 0, fill);
  // The dimmed whole and the pie must go down before the bright sweep, or they would cover it. At
  // full charge neither is needed.
  if (fill < 1) {
    f.list.sprite(box, *sp, {c.r, c.g, c.b, c.a * 0.3f});
    f.list.disc(cx, cy, rad, {c.r, c.g, c.b, c.a * 0.25f}, 0, fill);
  }
  f.list.spriteSweep(box, *sp, c, fill);
}

// The markers around the centre animal, the animal's arrow, and the edge arrows, over the
// map's image.
void paintMinimap(PaintFrame& f, const UiNode& n, const Component& comp, ObjectPaint& o) {
  const auto& map = static_cast<const Minimap&>(comp);
  const GameObject* centre = f.steered != nullptr ? f.steered : map.centre;
  // Needs an Image painted earlier on this object, and not as a ring or radial. Writing the range
  // test as a negation also turns away NaN, so the divisions below have a positive divisor.
  if (!o.image || centre == nullptr || !(map.range > 0)) return;
  const UiRect& r = n.rect;
  if (o.sprite == nullptr) f.list.frame(r, std::max(1.0f, 2 * n.scale), {1, 1, 1, 0.5f});
  const Vec3 at = centre->position();
  const float half = std::min(r.w, r.h) / 2, cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  for (Component* mc : f.scene.componentsOf(MinimapMarker::bindings())) {
    auto* m = static_cast<MinimapMarker*>(mc);
    if (!m->shown() || &m->object() == centre) continue;
    const Vec3 p = m->object().position();
    // Offsets become fractions of half the map, where 1 is its edge. World +z points up on the
    // map, hence the minus sign.
    float dx = (p.x - at.x) / map.range, dy = -(p.z - at.z) / map.range;
    // The larger component limits the marker to a square, and scaling both keeps its direction:
    // (1.88, 0.47) is halved to (0.94, 0.235).
    const float len = std::max(std::fabs(dx), std::fabs(dy));
    if (len > 0.94f) dx *= 0.94f / len, dy *= 0.94f / len;  // beyond the map: its edge
    f.list.disc(cx + dx * half, cy + dy * half, std::max(3.0f, half * 0.05f),
                {m->colour.x, m->colour.y, m->colour.z, 1});
  }
  const float a = half * 0.09f;
  // The tip points straight up whatever way the animal faces, and the markers are not turned
  // either.
  f.list.triangle(cx, cy - a * 1.4f, cx + a, cy + a, cx - a, cy + a, {1, 1, 1, 1});
  if (!f.playing) return;
  const UiLayout& l = f.layout;
  // Converts the arrow constants from reference pixels to window pixels.
  const float px = l.scale();
  collectEdgeArrows(f.scene, l.viewProj(), l.canvas().w, l.canvas().h, kEdgeArrowInset * px,
                    kEdgeArrowSize * px, centre, f.arrows);
  for (const EdgeArrow& e : f.arrows)
    f.list.arrow(e.x, e.y, e.angle, kEdgeArrowSize * px, {e.colour.x, e.colour.y, e.colour.z, 1});
}

void paintImage(PaintFrame& f, const UiNode& n, const Component& comp, ObjectPaint& o) {
  const auto& img = static_cast<const Image&>(comp);
  const GameObject& obj = *n.object;
  const UiRect& r = n.rect;
  const UiColour c{img.colour.x, img.colour.y, img.colour.z, img.alpha};
  const UiSpriteRect* sp = f.sprites.sprite(img.sprite);
  UiRect box = r;
  // A labelled button that shows a sprite: the sprite above, its label beneath.
  if (sp != nullptr && o.button != nullptr && !o.button->label.empty()) {
    // In a 200 x 100 button the side is min(180, 68) = 68, so the sprite spans 5 to 73 down the
    // box, and paintLabel's strip starts at 72.
    const float side = std::min(r.w * 0.9f, r.h * 0.68f);
    box = {r.x + (r.w - side) / 2, r.y + r.h * 0.05f, side, side};
    o.labelBelow = true;
  }
  // Returns before `image` is set, so a Minimap on the same object would draw nothing; the radial
  // case below does the same. The ring uses the whole rectangle, not the reduced box.
  if (const Joystick* j = obj.get<Joystick>()) return paintJoystick(f, *j, r, sp, c);
  // A control held down for an action (Sprint) lights up while the pointer holds it.
  if (const ControllerEvent* h = f.interaction ? f.interaction->holding() : nullptr;
      h != nullptr && &h->object() == &obj)
    f.list.disc(r.x + r.w / 2, r.y + r.h / 2, std::min(r.w, r.h) / 2, {1, 1, 1, 0.3f});
  if (img.fillMethod == "radial") return paintRadial(f, box, sp, c, img.fill());
  // Fill methods other than "horizontal" and "radial" show the whole image.
  const float fill = img.fillMethod == "horizontal" ? img.fill() : 1.0f;
  if (sp != nullptr)
    f.list.sprite(box, *sp, c, 0, fill);
  else
    f.list.rect({box.x, box.y, box.w * fill, box.h}, c);
  o.image = true;
  o.sprite = sp;
}

void paintText(PaintFrame& f, const UiNode& n, const Component& comp, ObjectPaint&) {
  const auto& t = static_cast<const Text&>(comp);
  // High contrast replaces the text's own colour with white as well as passing the flag on to the
  // draw list.
  const bool contrast = f.look.highContrast;
  const UiColour c =
      contrast ? UiColour{1, 1, 1, 1} : UiColour{t.colour.x, t.colour.y, t.colour.z, 1};
  f.list.text(t.text, n.rect, t.fontSize * n.scale, c, alignOf(t.alignment), contrast);
}

void paintInputField(PaintFrame& f, const UiNode& n, const Component& comp, ObjectPaint&) {
  const auto& field = static_cast<const InputField&>(comp);
  const UiRect& r = n.rect;
  const float s = n.scale;
  // True only when `editing` was set from an interaction, so `f.interaction` can be used without a
  // null check wherever `active` holds.
  const bool active = &field == f.editing;
  f.list.rect(r, {0.05f, 0.07f, 0.06f, 0.92f});
  f.list.frame(r, std::max(1.0f, 2 * s),
               active ? UiColour{1, 0.85f, 0.2f, 1} : UiColour{1, 1, 1, 0.4f});
  const UiRect inner{r.x + 12 * s, r.y, r.w - 24 * s, r.h};
  const float px = std::min(r.h * 0.5f, 36 * s);
  const bool empty = field.text.empty();
  // Measures the real text, not the placeholder, at the size it is drawn with, rounded to whole
  // pixels. Both the selection and the caret are placed from this width.
  const float w = f.list.lineWidth(field.text, static_cast<int>(std::lround(px)));
  if (active && f.interaction->selectionAll() && !empty)
    f.list.rect({inner.x - 2, r.y + r.h * 0.2f, w + 4, r.h * 0.6f}, {0.2f, 0.4f, 0.8f, 0.8f});
  // Drawn after the selection box so that the letters stay on top of it.
  f.list.text(empty ? field.placeholder : field.text, inner, px,
              empty ? UiColour{0.6f, 0.6f, 0.6f, 1} : UiColour{1, 1, 1, 1}, UiAlign::Left, false);
  // Visible for the first 0.55 of each second: at time 12.3 the caret shows, at 12.7 it does not.
  if (active && std::fmod(f.look.time, 1.0f) < 0.55f)
    f.list.rect({inner.x + w + 2, r.y + r.h * 0.2f, std::max(2.0f, 2 * s), r.h * 0.6f},
                {1, 1, 1, 1});
  // A limit of zero or less shows no count.
  if (field.characterLimit > 0) {
    const std::string count =
        std::to_string(f.list.letters(field.text)) + "/" + std::to_string(field.characterLimit);
    // The count sits directly under the field, outside its rectangle, in a strip 0.4 of its
    // height.
    f.list.text(count, {r.x, r.y + r.h, r.w, r.h * 0.4f}, r.h * 0.3f, {0.8f, 0.8f, 0.8f, 1},
                UiAlign::Right, false);
  }
}

// A button's label, over everything else of its object.
void paintLabel(PaintFrame& f, const UiNode& n, const ObjectPaint& o) {
  // The caller must have checked that `button` is not null.
  const Button& b = *o.button;
  const UiRect& r = n.rect;
  const float s = n.scale;
  const UiColour c = b.interactable ? UiColour{1, 1, 1, 1} : UiColour{0.75f, 0.75f, 0.75f, 1};
  if (o.labelBelow) {
    // In a button 100 high at scale 1 the strip is 26 high, so the text size is min(22.1, 30) =
    // 22.1.
    const UiRect below{r.x + 4 * s, r.y + r.h * 0.72f, r.w - 8 * s, r.h * 0.26f};
    f.list.text(b.label, below, std::min(below.h * 0.85f, 30 * s), c, UiAlign::Centre,
                f.look.highContrast);
  } else {
    f.list.text(b.label, {r.x + 6 * s, r.y, r.w - 12 * s, r.h}, std::min(r.h * 0.42f, 34 * s), c,
                UiAlign::Centre, f.look.highContrast);
  }
}

// The painter of a component's class, or nullptr for a class that draws nothing.
Painter painterOf(const Component& c) {
  struct Entry {
    const ClassBinding* type;
    Painter paint;
  };
  // Matched by the exact binding address, which is what makes the static_cast in each painter
  // valid. A new kind of widget needs a row here. Joystick has none because paintImage draws it.
  static const Entry kPainters[] = {{&Button::bindings(), paintButton},
                                    {&Image::bindings(), paintImage},
                                    {&Text::bindings(), paintText},
                                    {&InputField::bindings(), paintInputField},
                                    {&Minimap::bindings(), paintMinimap}};
  const ClassBinding* type = &c.classBinding();
  for (const Entry& e : kPainters)
    if (e.type == type) return e.paint;
  return nullptr;
}

}  // namespace

void UiPainter::paint(UiDrawList& list, const Scene& scene, const UiLayout& layout,
                      const UiInteraction* interaction, const UiLook& look,
                      UiSpriteSource& sprites) {
  PaintFrame f{list, scene, layout, interaction, look, sprites, arrows_};
  if (interaction != nullptr) {
    f.hovered = interaction->hovered();
    f.held = interaction->held();
    // Focus is shown only in keyboard mode, so a pointer user sees no focus frame.
    f.focused = interaction->keyboardMode() ? interaction->focused() : nullptr;
    f.editing = interaction->editing();
  }
  // The animal a shown joystick steers: the minimap centres on it, and the edge arrows show
  // only while a level is played (its joystick is shown).
  for (Component* c : scene.componentsOf(Joystick::bindings()))
    if (auto* j = static_cast<Joystick*>(c); j->isActiveAndEnabled() && j->animal != nullptr) {
      // The loop does not stop at the first match: with several qualifying joysticks the last one
      // decides.
      f.steered = j->animal;
      f.playing = true;
    }
  for (const UiNode& n : layout.nodes()) {
    if (!n.shown) continue;
    list.setObject(n.object);
    // Made anew for each node, so a button or image never affects the next object.
    ObjectPaint o;
    for (const auto& comp : n.object->components())
      if (comp->enabled())
        if (const Painter paint = painterOf(*comp)) paint(f, n, *comp, o);
    if (o.button != nullptr && !o.button->label.empty()) paintLabel(f, n, o);
  }
}

}  // namespace vel

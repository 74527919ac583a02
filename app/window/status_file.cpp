/*
 * Writes a plain-text snapshot of the running scene, one fact per line, each line starting with a
 * word that tells its kind. World facts come from the scene and from the bot's view of it, control
 * rectangles from the frame's layout, and the pressable buttons from the UI interaction. The text
 * goes to a temporary file that is then renamed over the real one, so a reader polling the path
 * does not meet a half-written snapshot.
 */
#include "app/window/status_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/autoplay/eyes.h"
#include "app/window/window_systems.h"
#include "engine/engine.h"
#include "engine/render/ui_pass.h"
#include "engine/ui/ui_interaction.h"
#include "platform/components/button.h"
#include "platform/components/controller_event.h"
#include "platform/components/input_field.h"
#include "platform/components/joystick.h"
#include "platform/components/text.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace vel::app {

void StatusFileSystem::run(Engine& engine) {
  // Without a scene the file from the previous run stays as it was.
  if (engine.scene() == nullptr) return;
  const UiLayout& layout = frame_.layout;
  GameObject* player = engine.scene()->findPath("/Player");
  const std::string tmp = path_ + ".tmp";
  {
    // The stream lives in its own block so that it is flushed and closed before the rename below.
    std::ofstream out(tmp);
    out << fmt::format("frame {} time {:.3f} player ", engine.frameCount(), engine.scaledTime());
    if (player != nullptr) {
      const Vec3 p = player->position();
      out << fmt::format("{:.3f} {:.3f} {:.3f}\n", p.x, p.y, p.z);
    } else {
      // Three words stand in for the three coordinates, so the first line keeps its number of
      // fields.
      out << "none none none\n";
    }
    out << "scene " << engine.scene()->name << "\n";
    for (const std::string& n : notices_.notices()) out << "notice " << n << "\n";
    // Where the player's animal faces (degrees about y), and what a player reads off the
    // minimap and sees around the animal (the bot's eyes), for a test that steers by keys.
    if (player != nullptr) {
      autoplay::View view;
      autoplay::look(engine, view);
      // Facing x 1, z 0 gives atan2(1, 0), a quarter turn, printed as 90.0; facing along +z gives
      // 0.0.
      if (view.steering)
        out << fmt::format("heading {:.1f} {:.3f} {:.3f}\n",
                           std::atan2(view.facing.x, view.facing.z) * 57.2957795f, view.me.x,
                           view.me.z);
      // Indexed by the marker's kind, so the names must follow the order of that enum and cover
      // all its values; the same holds for kThings and the kind of a thing.
      static constexpr const char* kMarks[] = {"prey",   "ally", "goal", "checkpoint",
                                               "ground", "item", "other"};
      static constexpr const char* kThings[] = {"animal", "coin",       "prey", "plant",
                                                "power",  "checkpoint", "goal", "finish"};
      for (const autoplay::SeenMarker& m : view.markers)
        out << fmt::format("marker {} {:.2f} {:.2f}\n", kMarks[static_cast<int>(m.kind)],
                           m.position.x, m.position.z);
      for (const autoplay::SeenThing& t : view.things)
        out << fmt::format("thing {} {:.2f} {:.2f} {}\n", kThings[static_cast<int>(t.kind)],
                           t.position.x, t.position.z, t.marked ? "marked" : "unmarked");
      // The edge arrows as the HUD draws them (while the level is played).
      if (view.steering) {
        collectEdgeArrows(*engine.scene(), layout.viewProj(), layout.canvas().w, layout.canvas().h,
                          render::kEdgeArrowInset * layout.scale(),
                          render::kEdgeArrowSize * layout.scale(), player, arrows_);
        for (const EdgeArrow& a : arrows_)
          out << fmt::format("arrow {:.0f} {:.0f} {:.1f}\n", a.x, a.y, a.angle * 57.2957795f);
      }
    }
    std::vector<Button*> buttons;
    // A button missing from this list is not reported as "button", though its object can still
    // count as another kind.
    ui_.reachable(buttons);
    // Each object gives at most one line. Text is considered only if the button test fails, while
    // the later tests overwrite an earlier kind: an object with a reachable button and an active
    // input field is a "field".
    for (const UiNode& n : layout.nodes()) {
      if (!n.shown) continue;
      const char* kind = nullptr;
      if (auto* b = n.object->get<Button>();
          b != nullptr && std::find(buttons.begin(), buttons.end(), b) != buttons.end())
        kind = "button";
      else if (auto* t = n.object->get<Text>();
               t != nullptr && t->isActiveAndEnabled() && !t->text.empty())
        kind = "text";
      const auto* field = n.object->get<InputField>();
      if (field != nullptr && field->isActiveAndEnabled()) kind = "field";
      if (const auto* j = n.object->get<Joystick>(); j != nullptr && j->isActiveAndEnabled())
        kind = "stick";
      // An object that also has a Button keeps the kind found above.
      if (const auto* e = n.object->get<ControllerEvent>();
          e != nullptr && e->isActiveAndEnabled() && n.object->get<Button>() == nullptr)
        kind = "hold";
      if (kind != nullptr)
        out << fmt::format("{} {:.0f} {:.0f} {:.0f} {:.0f} {}", kind, n.rect.x, n.rect.y, n.rect.w,
                           n.rect.h, n.object->path())
            << (field != nullptr ? "\t" + field->text : std::string()) << "\n";
    }
  }
  // With an error code the rename does not throw; if it fails, the run goes on and the next one
  // tries again.
  std::error_code ec;
  std::filesystem::rename(tmp, path_, ec);
}

}  // namespace vel::app

/*
 * Adds the engine's component classes to a registry, one add call per class, grouped by subject.
 * Engine::loadSceneNow hands the engine's registry to the scene file loader, so the classes need
 * to be in it before a scene that uses them is loaded. The function keeps no state of its own: its
 * whole effect is on the registry passed in.
 */
#include "engine/components/settings_menu.h"
#include "engine/registry.h"
#include "platform/components/active_switch.h"
#include "platform/components/animal_controller.h"
#include "platform/components/animal_stats.h"
#include "platform/components/animation_events.h"
#include "platform/components/animator.h"
#include "platform/components/audio_source.h"
#include "platform/components/box_collider.h"
#include "platform/components/button.h"
#include "platform/components/camera.h"
#include "platform/components/click_blocker.h"
#include "platform/components/controller_event.h"
#include "platform/components/controller_event_listener.h"
#include "platform/components/hit_reaction.h"
#include "platform/components/image.h"
#include "platform/components/input_field.h"
#include "platform/components/joystick.h"
#include "platform/components/light.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/minimap.h"
#include "platform/components/minimap_marker.h"
#include "platform/components/nav_agent.h"
#include "platform/components/orbit_camera.h"
#include "platform/components/rigid_body.h"
#include "platform/components/skinned_mesh_renderer.h"
#include "platform/components/sphere_collider.h"
#include "platform/components/text.h"

namespace vel {

// Each class is named explicitly and none is discovered, so a new component needs its header above
// and its own add line here.
void registerEngineComponents(ComponentRegistry& registry) {
  // Physics and animals.
  registry.add<BoxCollider>();
  registry.add<SphereCollider>();
  registry.add<RigidBody>();
  registry.add<NavAgent>();
  registry.add<AnimalController>();
  registry.add<AnimalStats>();
  registry.add<ControllerEvent>();
  registry.add<ControllerEventListener>();
  registry.add<HitReaction>();
  // Animation, audio and rendering.
  registry.add<Animator>();
  // Engine::step looks these up by AnimationEvents::bindings() and advances the live ones itself,
  // after the late updates.
  registry.add<AnimationEvents>();
  registry.add<AudioSource>();
  registry.add<MeshRenderer>();
  registry.add<Light>();
  registry.add<SkinnedMeshRenderer>();
  registry.add<Camera>();
  registry.add<OrbitCamera>();
  // UI and platform widgets.
  registry.add<Text>();
  registry.add<Image>();
  // SettingsMenu reads a button's operations, targets, components and arguments by one shared
  // index when it labels its panel.
  registry.add<Button>();
  registry.add<InputField>();
  registry.add<MinimapMarker>();
  registry.add<Minimap>();
  registry.add<Joystick>();
  // Scene wiring: panels opened and closed by controls, overlays that block them.
  registry.add<ActiveSwitch>();
  registry.add<ClickBlocker>();
  // The player's settings panel.
  registry.add<SettingsMenu>();
}

}  // namespace vel

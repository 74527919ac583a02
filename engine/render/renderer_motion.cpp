// The renderer's motion between fixed steps (renderer.h, step_poses.h): what is recorded at
// the start of a step, and where a frame draws it.
#include "engine/engine.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_gl.h"
#include "platform/components/camera.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/skinned_mesh_renderer.h"
#include "platform/object.h"

namespace vel::render {

void Renderer::recordStepPoses(Engine& engine) {
  Scene* scene = engine.scene();
  stepScene_ = scene;
  stepPoses_.begin(engine.frameCount());
  if (scene != nullptr) {
    for (Component* c : scene->componentsOf(MeshRenderer::bindings()))
      if (c->isActiveAndEnabled()) stepPoses_.record(c->object());
    for (Component* c : scene->componentsOf(SkinnedMeshRenderer::bindings()))
      if (c->isActiveAndEnabled()) {
        stepPoses_.record(c->object());
        // Its clip follows the ground speed of its animator's object.
        if (const GameObject& mover = moverFor(c->object()); &mover != &c->object())
          stepPoses_.record(mover);
      }
    if (Camera* cam = Camera::current()) stepPoses_.record(cam->object());
  }
  stepPoses_.finish();
}

StepPoses::Pose Renderer::drawnPose(const GameObject& o) const {
  return stepPoses_.drawn(o, blend_);
}

}  // namespace vel::render

// The renderer's skinned models (renderer.h): each keeps a playback of the clip its Animator's
// state names, advanced at the speed its mover covers the ground, and draws alone with its
// joint matrices.
#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/components/animation_state.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_gl.h"
#include "engine/scene.h"
#include "platform/components/animal_controller.h"
#include "platform/components/animator.h"
#include "platform/components/hit_reaction.h"
#include "platform/components/skinned_mesh_renderer.h"
#include "platform/object.h"

namespace vel::render {

namespace {

// The nearest Animator up the hierarchy from `o`.
const Animator* animatorFor(const GameObject& o) {
  for (const GameObject* g = &o; g != nullptr; g = g->parent())
    if (auto* a = g->get<Animator>()) return a;
  return nullptr;
}

// A bite in progress shows the attack clip over the animal's gait (a death or a scene's own
// pose keeps its clip).
std::string_view withBite(const GameObject& mover, std::string_view state) {
  const auto* controller = mover.get<AnimalController>();
  if (controller == nullptr || !controller->attacking()) return state;
  return isGaitState(state) ? "Attack" : state;
}

}  // namespace

// Falls back to `o` itself when no Animator is found. recordStepPoses uses the same function, so
// the object measured here is one whose step pose was recorded.
const GameObject& moverFor(const GameObject& o) {
  for (const GameObject* g = &o; g != nullptr; g = g->parent())
    if (g->get<Animator>() != nullptr) return *g;
  return o;
}

void Renderer::addSkinned(const Component& c, const Model* model, const Mat4& world, float dt) {
  const GameObject& o = c.object();
  Playback& p = playbacks_[&c];
  const Vec3 at = drawnPose(moverFor(o)).position;
  float speed = 0;
  if (p.placed && dt > 0) {
    Vec3 d = at - p.lastPosition;
    d.y = 0;
    speed = d.length() / dt;
  }
  p.lastPosition = at;
  p.placed = true;
  p.seen = true;
  const Animator* animator = animatorFor(o);
  const GameObject& mover = moverFor(o);
  const std::string_view state =
      withBite(mover, animator ? animationState(*animator) : std::string_view("Idle"));
  const float rate = animator && state != "Attack" ? animationRate(*animator) : 1.0f;
  advance(*model, p, state == "Idle" ? std::string_view() : state, clipFor(state, speed),
          dt * rate);
  Skinned s{model, world, &p, {1, 1, 1, 1}};
  const auto* reaction = mover.get<HitReaction>();
  if (reaction != nullptr) {
    const Vec3 tint = reaction->tint();
    s.tint[0] = tint.x;
    s.tint[1] = tint.y;
    s.tint[2] = tint.z;
  }
  // A dead body may fade when it is removed: what it looked like last.
  p.fadeTime = reaction != nullptr && reaction->dead() ? reaction->fadeTime : 0;
  p.fadeLeft = -1;
  p.model = model;
  p.world = world;
  skinned_.push_back(s);
}

void Renderer::addFadingBodies(const Scene& scene, float dt) {
  const std::vector<Component*>* skins = nullptr;
  for (auto& [key, p] : playbacks_) {
    if (p.seen || !(p.fadeTime > 0) || p.model == nullptr) continue;
    // Only a body its scene still holds, hidden: after a scene change the key names nothing.
    if (skins == nullptr) skins = &scene.componentsOf(SkinnedMeshRenderer::bindings());
    const auto* c = static_cast<const Component*>(key);
    if (std::find(skins->begin(), skins->end(), c) == skins->end() ||
        c->object().activeInHierarchy())
      continue;
    if (p.fadeLeft < 0) p.fadeLeft = p.fadeTime;
    p.fadeLeft -= dt;
    if (p.fadeLeft <= 0) continue;  // faded out: its playback is dropped
    p.seen = true;
    p.time += dt;
    skinned_.push_back(Skinned{p.model, p.world, &p, {1, 1, 1, p.fadeLeft / p.fadeTime}});
  }
}

void Renderer::drawSkinned(bool shadowPass) {
  if (skinned_.empty()) return;
  const Program& p = shadowPass ? depthProgram(true) : sceneProgram(kLit, true);
  use(p);
  for (const Skinned& s : skinned_) {
    jointMatrices(*s.model, *s.playback, joints_, scratchPose_, scratchGlobal_);
    glUniformMatrix4fv(p.joints, static_cast<GLsizei>(s.model->joints.size()), GL_FALSE,
                       joints_[0].data());
    glUniformMatrix4fv(p.fit, 1, GL_FALSE, s.model->fit.data());
    if (!shadowPass)
      glBindTexture(GL_TEXTURE_2D, s.model->texture != 0 ? s.model->texture : whiteTexture_);
    glBindVertexArray(s.model->vao);
    glDisableVertexAttribArray(6);
    glDisableVertexAttribArray(7);
    glDisableVertexAttribArray(8);
    glDisableVertexAttribArray(9);
    glDisableVertexAttribArray(10);
    for (GLuint k = 0; k < 4; ++k)
      glVertexAttrib4f(6 + k, s.world.m[k * 4], s.world.m[k * 4 + 1], s.world.m[k * 4 + 2],
                       s.world.m[k * 4 + 3]);
    const bool fading = s.tint[3] < 1;
    if (fading && shadowPass) continue;  // a fading body casts no shadow
    glVertexAttrib4f(10, s.tint[0], s.tint[1], s.tint[2], s.tint[3]);
    if (fading) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDrawElements(GL_TRIANGLES, s.model->indexCount, GL_UNSIGNED_INT, nullptr);
    if (fading) glDisable(GL_BLEND);
    ++stats_.drawCalls;
    ++stats_.skinned;
  }
}

}  // namespace vel::render

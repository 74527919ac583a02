// The renderer's instancing (renderer.h): each frame collects what to draw, culled by distance
// and the view frustum, into batches of one model and mode (the land's trees and rocks
// included), then draws each batch in one instanced call. Skinned models go to
// renderer_skinned.cpp.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/engine.h"
#include "engine/files/data_files.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_gl.h"
#include "platform/components/camera.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/skinned_mesh_renderer.h"
#include "platform/log.h"
#include "platform/object.h"

namespace vel::render {

// Looks a name up in models_ first and reads the disk only on a miss. A refused, missing or
// unreadable file is stored as a null entry, so it is tried and logged once per name, and
// fileExpected matters only at that first look-up. The returned pointer stays owned by models_;
// null tells the caller to use a primitive.
const Model* Renderer::modelFor(const std::string& material, bool fileExpected) {
  if (material.empty()) return nullptr;
  auto it = models_.find(material);
  if (it != models_.end()) return it->second.get();
  auto model = std::make_unique<Model>();
  std::filesystem::path file;
  std::string error;
  if (!files::resolveInside(modelsDir_, material + ".glb", file, error)) {
    logWarning("renderer: refused the model \"" + material + "\": " + error +
               "; drawing its primitive shape instead");
    model.reset();
  } else if (!std::filesystem::exists(file)) {
    // No model: the primitive shape is drawn. The renderer's own looks (glow, water, blob) have
    // no file by design; a lit material names a model that should be there (said once: cached).
    if (fileExpected)
      logWarning("renderer: no model \"" + material + "\" (looked for " + file.string() +
                 "); drawing its primitive shape instead");
    model.reset();
  } else if (!loadModel(file, *model, error)) {
    logWarning("renderer: cannot load the model " + file.string() + ": " + error +
               "; drawing the primitive shape instead");
    model.reset();
  }
  return models_.emplace(material, std::move(model)).first->second.get();
}

// Never returns null: an unknown name gets the box geometry, cached under its own name, so two
// unknown names make two models and two batches.
const Model* Renderer::shapeFor(const std::string& shape) {
  auto it = shapes_.find(shape);
  if (it != shapes_.end()) return it->second.get();
  std::vector<Vertex> v;
  std::vector<std::uint32_t> i;
  const bool known = shape == "box" || shape == "sphere" || shape == "capsule" || shape == "plane";
  buildShape(known ? shape : "box", v, i);
  auto model = std::make_unique<Model>();
  model->name = shape;
  uploadModel(*model, v, i);
  return shapes_.emplace(shape, std::move(model)).first->second.get();
}

// Tests a sphere against six planes whose positive side is inside. It fails only when wholly
// behind one plane: a value of -2 passes with r = 3 and fails with r = 1. A sphere near a corner
// may pass although it is out of view.
bool Renderer::visible(Vec3 c, float r) const {
  for (int p = 0; p < 6; ++p) {
    const float* f = &frustum_[static_cast<std::size_t>(p * 4)];
    if (f[0] * c.x + f[1] * c.y + f[2] * c.z + f[3] < -r) return false;
  }
  return true;
}

// Model, mode and blended together form a batch's key, since one instanced call can share only one
// of each. The matrix and tint are copied into the instance.
void Renderer::add(const Model* model, int mode, bool blended, const Mat4& world,
                   const float tint[4]) {
  Batch* batch = nullptr;
  for (Batch& b : batches_)
    if (b.model == model && b.mode == mode && b.blended == blended) batch = &b;
  if (batch == nullptr) {
    batches_.push_back(Batch{model, mode, blended, {}});
    // Taken after push_back, which may move the whole vector; the pointer must not outlive this
    // call.
    batch = &batches_.back();
    batch->instances.reserve(256);
  }
  Instance in{world, {tint[0], tint[1], tint[2], tint[3]}};
  batch->instances.push_back(in);
}

// Needs a current scene, and frustum_ and blend_ already set for this frame, as visible and
// drawnPose read them.
void Renderer::collect(Engine& engine, Vec3 eye, float dt) {
  // Batches are emptied, not removed, so their instance storage is reused; drawBatches skips those
  // that stay empty.
  for (Batch& b : batches_) b.instances.clear();
  skinned_.clear();
  for (auto& [key, p] : playbacks_) p.seen = false;
  const Quality q = qualityFor(qualityLevel_);
  Scene& scene = *engine.scene();
  Camera* cam = Camera::current();
  waterOffset_ = waterOffset(scene);

  auto consider = [&](Component* c, const std::string& material, const std::string& shape,
                      Vec3 colour, Shading shading, float alpha) {
    if (!c->isActiveAndEnabled()) return;
    if (shading == Shading::Ground) return;  // the land is drawn instead
    const GameObject& o = c->object();
    const Pose pose = drawnPose(o);
    const Vec3 pos = pose.position;
    const Vec3 scale = pose.scale;
    // The largest absolute scale counts, so mirrored objects work too: (2, 1, -4) gives 0.87 * 4 =
    // 3.48.
    const float radius =
        0.87f * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    const float reach =
        std::min(cam ? cam->drawDistance(o.layer()) : 1000.0f, q.drawDistance * 1.5f);
    // Measures to the sphere's near side: at distance 105 with radius 10, an object is kept for a
    // reach of 100.
    if (distance(pos, eye) - radius > reach) return;
    // The shadow pass draws these same batches, so what is culled here is absent from the shadow
    // map too.
    if (!visible(pos, radius) && shading != Shading::Blob) return;
    const Mat4 world = Mat4::trs(pos, pose.rotation, scale);
    const Model* model = modelFor(material, shading == Shading::Lit);
    const bool glow = shading == Shading::Glow;
    if (model == nullptr) {
      const float tint[4] = {colour.x, colour.y, colour.z, alpha};
      const int mode = shading == Shading::Blob    ? kBlob
                       : shading == Shading::Water ? kWater
                       : glow                      ? kGlow
                                                   : kLit;
      // A blob is blended whatever its alpha, because its shader writes its own soft transparency.
      add(shapeFor(shape), mode, mode == kBlob || alpha < 1, world, tint);
      return;
    }
    if (!model->skinned()) {
      // White leaves the model's own colours unchanged, since the shader multiplies by the tint;
      // the component's colour serves only primitives.
      const float tint[4] = {1, 1, 1, alpha};
      add(model, glow ? kGlow : kLit, alpha < 1, world, tint);
      return;
    }
    addSkinned(*c, model, world, dt);
  };
  for (Component* c : scene.componentsOf(MeshRenderer::bindings())) {
    auto* m = static_cast<MeshRenderer*>(c);
    consider(c, m->material, m->shape, m->colour, m->shading, m->alpha);
  }
  for (Component* c : scene.componentsOf(SkinnedMeshRenderer::bindings())) {
    auto* m = static_cast<SkinnedMeshRenderer*>(c);
    consider(c, m->material, "capsule", m->colour, Shading::Lit, 1.0f);
  }
  // Must follow both loops, which mark the playbacks in use, and precede the erase, which would
  // drop the fading ones before they are marked seen.
  addFadingBodies(scene, dt);
  // Drop the playbacks of objects that were not drawn (gone, hidden or far away).
  std::erase_if(playbacks_, [](const auto& kv) { return !kv.second.seen; });

  // The land's trees and rocks.
  const float white[4] = {1, 1, 1, 1};
  // Indexed by Scattered::kind, so the order matters. A kind without a model is skipped, with no
  // primitive in its place.
  const Model* kinds[3] = {modelFor("pine"), modelFor("broadleaf"), modelFor("rock")};
  const float reach = std::min(cam ? cam->drawDistance(8) : 1000.0f, q.drawDistance);
  for (const Scattered& s : scattered_) {
    const Model* m = kinds[s.kind];
    if (m == nullptr) continue;
    if (distance(s.position, eye) - s.radius > reach || !visible(s.position, s.radius)) continue;
    add(m, kLit, false, s.model, white);
  }
}

void Renderer::drawBatches(bool shadowPass, bool blendedPass) {
  for (const Batch& b : batches_) {
    if (b.instances.empty() || b.blended != blendedPass) continue;
    // Only opaque lit batches cast shadows; water, glow and blobs do not.
    if (shadowPass && (b.mode != kLit || b.blended)) continue;
    const Program& p = shadowPass ? depthProgram(false) : sceneProgram(b.mode, false);
    use(p);
    glUniformMatrix4fv(p.fit, 1, GL_FALSE, b.model->fit.data());
    if (!shadowPass) {
      // A location is negative when the program variant lacks the uniform: uMode exists only under
      // UNLIT, uOffset only under WATER.
      if (p.mode >= 0) glUniform1i(p.mode, b.mode);
      if (p.offset >= 0) glUniform2f(p.offset, waterOffset_.x, waterOffset_.y);
      glBindTexture(GL_TEXTURE_2D, b.model->texture != 0 ? b.model->texture : whiteTexture_);
    }
    glBindVertexArray(b.model->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // All batches share this buffer. Giving it a new store each time leaves the data of earlier
    // draws intact, and it must be bound before the attribute pointers below, which capture the
    // binding.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.instances.size() * sizeof(Instance)),
                 b.instances.data(), GL_STREAM_DRAW);
    // A mat4 input takes four consecutive locations, one per column: 6 to 9 at byte offsets 0, 16,
    // 32 and 48. This relies on the matrix being first in Instance.
    for (GLuint k = 0; k < 4; ++k) {
      glEnableVertexAttribArray(6 + k);
      glVertexAttribPointer(6 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(k * 4 * sizeof(float)));
      // Divisor 1 advances the attribute once per instance instead of once per vertex.
      glVertexAttribDivisor(6 + k, 1);
    }
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, tint)));
    glVertexAttribDivisor(10, 1);
    glDrawElementsInstanced(GL_TRIANGLES, b.model->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.instances.size()));
    ++stats_.drawCalls;
    // Counts per pass, so an instance drawn in both the shadow and scene passes adds two.
    stats_.instances += static_cast<int>(b.instances.size());
  }
}

}  // namespace vel::render

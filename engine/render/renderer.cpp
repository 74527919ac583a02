#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/components/animation_state.h"
#include "engine/engine.h"
#include "engine/render/shaders.h"
#include "platform/components/animator.h"
#include "platform/components/camera.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/skinned_mesh_renderer.h"
#include "platform/log.h"
#include "platform/object.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#endif
#include <stb/stb_easy_font.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vel::render {

namespace {

enum Mode { kLit = 0, kGround = 1, kWater = 2, kGlow = 3, kBlob = 4, kRing = 5 };

constexpr std::uint32_t kScatterSeed = 20240611;
constexpr Vec3 kSunColour{1.05f, 0.97f, 0.85f};
constexpr Vec3 kSkyAmbient{0.42f, 0.5f, 0.62f};
constexpr Vec3 kGroundAmbient{0.25f, 0.24f, 0.2f};
constexpr Vec3 kHorizon{0.72f, 0.8f, 0.86f};
constexpr Vec3 kZenith{0.3f, 0.5f, 0.8f};
constexpr Vec3 kFogColour{0.68f, 0.75f, 0.8f};

bool isGlow(std::string_view m) {
  return m == "glow" || m == "skill" || m == "skill_glow" || m == "skill_aura" ||
         m == "target_ring" || m == "ally_ring" || m == "route_point" || m == "goal_glow";
}

GLint loc(GLuint program, const char* name) {
  return glGetUniformLocation(program, name);
}

void setVec3(GLuint p, const char* n, Vec3 v) {
  glUniform3f(loc(p, n), v.x, v.y, v.z);
}

// The nearest Animator up the hierarchy from `o`.
const Animator* animatorFor(const GameObject& o) {
  for (const GameObject* g = &o; g != nullptr; g = g->parent())
    if (auto* a = g->get<Animator>()) return a;
  return nullptr;
}

// The object an animation's ground speed is measured on: the animator's object.
const GameObject& moverFor(const GameObject& o) {
  for (const GameObject* g = &o; g != nullptr; g = g->parent())
    if (g->get<Animator>() != nullptr) return *g;
  return o;
}

Mat4 invert(const Mat4& a) {
  // General 4x4 inverse (cofactors); used once a frame for the sky.
  const float* m = a.data();
  Mat4 r;
  float* inv = r.m.data();
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  det = std::abs(det) > 1e-12f ? 1.0f / det : 0.0f;
  for (float& v : r.m) v *= det;
  return r;
}

}  // namespace

Quality qualityFor(int level) {
  switch (std::clamp(level, 1, 3)) {
    case 1:
      return {0.6f, 1024, 130, 0};
    case 2:
      return {0.8f, 2048, 220, 0};
    default:
      return {1.0f, 2048, 320, 2};
  }
}

Renderer::Renderer(std::filesystem::path modelsDir) : modelsDir_(std::move(modelsDir)) {}

Renderer::~Renderer() {
  const GLuint programs[] = {scene_, shadowProgram_, sky_, overlay_};
  for (GLuint p : programs)
    if (p != 0) glDeleteProgram(p);
  const GLuint buffers[] = {instanceVbo_, overlayVbo_};
  glDeleteBuffers(2, buffers);
  const GLuint vaos[] = {emptyVao_, overlayVao_};
  glDeleteVertexArrays(2, vaos);
  const GLuint textures[] = {whiteTexture_, shadowTexture_, groundTexture_, detailTexture_};
  glDeleteTextures(4, textures);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteFramebuffers(1, &msFbo_);
  glDeleteFramebuffers(1, &resolveFbo_);
  const GLuint rbs[] = {msColour_, msDepth_, resolveColour_, resolveDepth_};
  glDeleteRenderbuffers(4, rbs);
}

bool Renderer::init(std::string& error) {
  scene_ = compileProgram(kSceneVertex, kSceneFragment, error);
  if (scene_ == 0) return false;
  shadowProgram_ = compileProgram(kSceneVertex, kShadowFragment, error);
  if (shadowProgram_ == 0) return false;
  sky_ = compileProgram(kSkyVertex, kSkyFragment, error);
  if (sky_ == 0) return false;
  overlay_ = compileProgram(kOverlayVertex, kOverlayFragment, error);
  if (overlay_ == 0) return false;

  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &instanceVbo_);
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenVertexArrays(1, &overlayVao_);
  glGenBuffers(1, &overlayVbo_);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glBindVertexArray(0);

  // The ground's colour map and detail, baked once.
  std::vector<std::uint8_t> pixels;
  auto texture = [&](GLuint& t, int w, int h, bool repeat) {
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  };
  bakeGround(2048, 1024, pixels);
  texture(groundTexture_, 2048, 1024, false);
  bakeDetail(128, pixels);
  texture(detailTexture_, 128, 128, true);

  std::vector<Vertex> v;
  std::vector<std::uint32_t> i;
  buildGround(v, i);
  ground_ = std::make_unique<Model>();
  ground_->name = "ground";
  uploadModel(*ground_, v, i);
  v.clear();
  i.clear();
  buildLake(v, i);
  lake_ = std::make_unique<Model>();
  lake_->name = "lake";
  uploadModel(*lake_, v, i);
  scattered_ = scatter(kScatterSeed);
  batches_.reserve(64);
  skinned_.reserve(64);
  return true;
}

const Model* Renderer::modelFor(const std::string& material) {
  if (material.empty()) return nullptr;
  auto it = models_.find(material);
  if (it != models_.end()) return it->second.get();
  auto model = std::make_unique<Model>();
  const auto file = modelsDir_ / (material + ".glb");
  std::string error;
  if (!std::filesystem::exists(file)) {
    model.reset();  // no model: the primitive shape is drawn
  } else if (!loadModel(file, *model, error)) {
    logWarning("renderer: cannot load the model " + file.string() + ": " + error +
               "; drawing the primitive shape instead");
    model.reset();
  }
  return models_.emplace(material, std::move(model)).first->second.get();
}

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

bool Renderer::visible(Vec3 c, float r) const {
  for (int p = 0; p < 6; ++p) {
    const float* f = &frustum_[static_cast<std::size_t>(p * 4)];
    if (f[0] * c.x + f[1] * c.y + f[2] * c.z + f[3] < -r) return false;
  }
  return true;
}

void Renderer::add(const Model* model, int mode, bool blended, const Mat4& world,
                   const float tint[4]) {
  Batch* batch = nullptr;
  for (Batch& b : batches_)
    if (b.model == model && b.mode == mode && b.blended == blended) batch = &b;
  if (batch == nullptr) {
    batches_.push_back(Batch{model, mode, blended, {}});
    batch = &batches_.back();
    batch->instances.reserve(256);
  }
  Instance in{world, {tint[0], tint[1], tint[2], tint[3]}};
  batch->instances.push_back(in);
}

void Renderer::collect(Engine& engine, Vec3 eye, float dt) {
  for (Batch& b : batches_) b.instances.clear();
  skinned_.clear();
  for (auto& [key, p] : playbacks_) p.seen = false;
  const Quality q = qualityFor(qualityLevel_);
  Scene& scene = *engine.scene();
  Camera* cam = Camera::current();

  auto consider = [&](Component* c, const std::string& material, const std::string& shape,
                      Vec3 colour) {
    if (!c->isActiveAndEnabled()) return;
    if (material == "forest_floor") return;  // the land is drawn instead
    const GameObject& o = c->object();
    const Vec3 pos = o.position();
    const Vec3 scale = o.lossyScale();
    const float radius =
        0.87f * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    const float reach =
        std::min(cam ? cam->drawDistance(o.layer()) : 1000.0f, q.drawDistance * 1.5f);
    if (distance(pos, eye) - radius > reach) return;
    if (!visible(pos, radius) && material != "shadow") return;
    const Mat4 world = Mat4::trs(pos, o.rotation(), scale);
    const Model* model = modelFor(material);
    const bool glow = isGlow(material);
    const float alpha = material == "skill_aura" ? 0.3f : glow ? 0.6f : 1.0f;
    if (model == nullptr) {
      const float tint[4] = {colour.x, colour.y, colour.z, alpha};
      const int mode = material == "shadow"  ? kBlob
                       : material == "water" ? kWater
                       : glow                ? kGlow
                                             : kLit;
      add(shapeFor(shape), mode, mode == kBlob || alpha < 1, world, tint);
      return;
    }
    if (!model->skinned()) {
      const float tint[4] = {1, 1, 1, alpha};
      add(model, glow ? kGlow : kLit, alpha < 1, world, tint);
      return;
    }
    Playback& p = playbacks_[c];
    const GameObject& mover = moverFor(o);
    const Vec3 at = mover.position();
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
    const std::string_view state = animator ? animationState(*animator) : std::string_view("Idle");
    const float rate = animator ? animationRate(*animator) : 1.0f;
    advance(*model, p, state == "Idle" ? std::string_view() : state, clipFor(state, speed),
            dt * rate);
    skinned_.push_back(Skinned{model, world, &p});
  };
  for (Component* c : scene.componentsOf(MeshRenderer::bindings())) {
    auto* m = static_cast<MeshRenderer*>(c);
    consider(c, m->material, m->shape, m->colour);
  }
  for (Component* c : scene.componentsOf(SkinnedMeshRenderer::bindings())) {
    auto* m = static_cast<SkinnedMeshRenderer*>(c);
    consider(c, m->material, "capsule", m->colour);
  }
  // Drop the playbacks of objects that were not drawn (gone, hidden or far away).
  std::erase_if(playbacks_, [](const auto& kv) { return !kv.second.seen; });

  // The land's trees and rocks.
  const float white[4] = {1, 1, 1, 1};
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
  const GLuint program = shadowPass ? shadowProgram_ : scene_;
  glUniform1i(loc(program, "uSkinned"), 0);
  for (const Batch& b : batches_) {
    if (b.instances.empty() || b.blended != blendedPass) continue;
    if (shadowPass && (b.mode != kLit || b.blended)) continue;
    glUniformMatrix4fv(loc(program, "uFit"), 1, GL_FALSE, b.model->fit.data());
    if (!shadowPass) {
      glUniform1i(loc(program, "uMode"), b.mode);
      glBindTexture(GL_TEXTURE_2D, b.model->texture != 0 ? b.model->texture : whiteTexture_);
    }
    glBindVertexArray(b.model->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.instances.size() * sizeof(Instance)),
                 b.instances.data(), GL_STREAM_DRAW);
    for (GLuint k = 0; k < 4; ++k) {
      glEnableVertexAttribArray(6 + k);
      glVertexAttribPointer(6 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(k * 4 * sizeof(float)));
      glVertexAttribDivisor(6 + k, 1);
    }
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, tint)));
    glVertexAttribDivisor(10, 1);
    glDrawElementsInstanced(GL_TRIANGLES, b.model->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.instances.size()));
    ++stats_.drawCalls;
    stats_.instances += static_cast<int>(b.instances.size());
  }
}

void Renderer::drawSkinned(bool shadowPass) {
  const GLuint program = shadowPass ? shadowProgram_ : scene_;
  glUniform1i(loc(program, "uSkinned"), 1);
  if (!shadowPass) glUniform1i(loc(program, "uMode"), kLit);
  const GLint jointsAt = loc(program, "uJoints");
  const GLint fitAt = loc(program, "uFit");
  for (const Skinned& s : skinned_) {
    jointMatrices(*s.model, *s.playback, joints_, scratchPose_, scratchGlobal_);
    glUniformMatrix4fv(jointsAt, static_cast<GLsizei>(s.model->joints.size()), GL_FALSE,
                       joints_[0].data());
    glUniformMatrix4fv(fitAt, 1, GL_FALSE, s.model->fit.data());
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
    glVertexAttrib4f(10, 1, 1, 1, 1);
    glDrawElements(GL_TRIANGLES, s.model->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    ++stats_.skinned;
  }
  glUniform1i(loc(program, "uSkinned"), 0);
}

void Renderer::ensureTargets(int width, int height, const Quality& q) {
  const int w = std::max(1, static_cast<int>(static_cast<float>(width) * q.renderScale));
  const int h = std::max(1, static_cast<int>(static_cast<float>(height) * q.renderScale));
  if (w == targetW_ && h == targetH_ && q.msaa == targetSamples_) return;
  targetW_ = w;
  targetH_ = h;
  targetSamples_ = q.msaa;
  if (msFbo_ == 0) {
    glGenFramebuffers(1, &msFbo_);
    glGenFramebuffers(1, &resolveFbo_);
    glGenRenderbuffers(1, &msColour_);
    glGenRenderbuffers(1, &msDepth_);
    glGenRenderbuffers(1, &resolveColour_);
    glGenRenderbuffers(1, &resolveDepth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, msColour_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, q.msaa, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, q.msaa, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, resolveColour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::draw(Engine& engine, int width, int height, float dt) {
  stats_ = {};
  if (width <= 0 || height <= 0) return;
  qualityLevel_ = forcedQuality_ > 0 ? forcedQuality_ : engine.application().qualityLevel();
  qualityLevel_ = std::clamp(qualityLevel_, 1, 3);
  const Quality q = qualityFor(qualityLevel_);
  time_ += dt;
  Scene* scene = engine.scene();

  // The view.
  Vec3 eye{0, 5, -10};
  Quat turn;
  float fov = 60, farClip = 1000;
  if (scene != nullptr) {
    if (Camera* cam = Camera::current()) {
      eye = cam->object().position();
      turn = cam->object().rotation();
      fov = std::clamp(cam->fieldOfView, 5.0f, 170.0f);
      farClip = std::max(cam->farClip, 1.0f);
    }
  }
  eye_ = eye;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  farClip = std::min(farClip, kLandHalf * 2);
  const Mat4 proj = Mat4::perspective(fov, aspect, 0.1f, farClip);
  viewProj_ = proj * Mat4::view(eye, turn);
  fogEnd_ = std::min(farClip, q.drawDistance * 1.6f);
  fogStart_ = fogEnd_ * 0.35f;
  // Frustum planes from the combined matrix (rows: r3 +- r0, r1, r2).
  for (int p = 0; p < 6; ++p) {
    const int row = p / 2;
    const float s = (p % 2 == 0) ? 1.0f : -1.0f;
    float* f = &frustum_[static_cast<std::size_t>(p * 4)];
    for (int c = 0; c < 4; ++c) f[c] = viewProj_(3, c) + s * viewProj_(row, c);
    const float l = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (int c = 0; c < 4; ++c) f[c] /= l;
  }

  // The sun: the scene's "Sun" light when it points downwards, else a late-morning sun.
  sunDir_ = Vec3{-0.45f, 0.75f, -0.5f}.normalized();
  if (scene != nullptr)
    if (GameObject* sun = scene->findPath("/World/Sun"))
      if (sun->forward().y < -0.2f) sunDir_ = sun->forward() * -1.0f;

  if (scene != nullptr) collect(engine, eye, dt);

  // Shadow map around the point the camera looks at.
  const bool shadows = q.shadowSize > 0;
  if (shadows) {
    if (shadowSize_ != q.shadowSize) {
      if (shadowTexture_ == 0) {
        glGenTextures(1, &shadowTexture_);
        glGenFramebuffers(1, &shadowFbo_);
      }
      shadowSize_ = q.shadowSize;
      glBindTexture(GL_TEXTURE_2D, shadowTexture_);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0,
                   GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    }
    const Vec3 ahead = turn.forward();
    const Vec3 focus = eye + Vec3{ahead.x, 0, ahead.z}.normalized() * 25.0f;
    const float extent = 45.0f * static_cast<float>(qualityLevel_ + 1) / 2.0f;
    const Mat4 lightView =
        Mat4::view(focus + sunDir_ * 150.0f, Quat::lookRotation(sunDir_ * -1.0f));
    lightViewProj_ = Mat4::ortho(-extent, extent, -extent, extent, 1.0f, 400.0f) * lightView;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(loc(shadowProgram_, "uViewProj"), 1, GL_FALSE, lightViewProj_.data());
    drawBatches(true, false);
    drawSkinned(true);
  }

  // The scene, into the (scaled, multisampled) target.
  ensureTargets(width, height, q);
  glBindFramebuffer(GL_FRAMEBUFFER, q.msaa > 0 ? msFbo_ : resolveFbo_);
  if (q.msaa == 0 && resolveDepth_ != 0) {
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth_);
    GLint w = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    if (w != targetW_)
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, targetW_, targetH_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth_);
  }
  glViewport(0, 0, targetW_, targetH_);
  glClearColor(kFogColour.x, kFogColour.y, kFogColour.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glUseProgram(scene_);
  glUniformMatrix4fv(loc(scene_, "uViewProj"), 1, GL_FALSE, viewProj_.data());
  glUniformMatrix4fv(loc(scene_, "uLightViewProj"), 1, GL_FALSE, lightViewProj_.data());
  glUniform1i(loc(scene_, "uShadowOn"), shadows ? 1 : 0);
  glUniform1i(loc(scene_, "uTexture"), 0);
  glUniform1i(loc(scene_, "uShadow"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadowTexture_ : whiteTexture_);
  glActiveTexture(GL_TEXTURE0);
  setVec3(scene_, "uSunDir", sunDir_);
  setVec3(scene_, "uSunColour", kSunColour);
  setVec3(scene_, "uSkyColour", kSkyAmbient);
  setVec3(scene_, "uGroundColour", kGroundAmbient);
  setVec3(scene_, "uEye", eye);
  setVec3(scene_, "uFogColour", kFogColour);
  glUniform2f(loc(scene_, "uFog"), fogStart_, fogEnd_);
  glUniform1f(loc(scene_, "uTime"), time_);
  glUniform2f(loc(scene_, "uOffset"), 0, 0);
  glUniform1i(loc(scene_, "uGround"), 2);
  glUniform4f(loc(scene_, "uGroundRect"), kGroundRect[0], kGroundRect[1], kGroundRect[2],
              kGroundRect[3]);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, groundTexture_);
  glActiveTexture(GL_TEXTURE0);

  // The land: ground and lake (one instance each, placed as they are).
  const Instance land{Mat4{}, {1, 1, 1, 1}};
  for (const auto& [model, mode] :
       {std::pair{ground_.get(), kGround}, std::pair{lake_.get(), kWater}}) {
    glUniformMatrix4fv(loc(scene_, "uFit"), 1, GL_FALSE, Mat4{}.data());
    glUniform1i(loc(scene_, "uSkinned"), 0);
    glUniform1i(loc(scene_, "uMode"), mode);
    glBindTexture(GL_TEXTURE_2D, mode == kGround ? detailTexture_ : whiteTexture_);
    glBindVertexArray(model->vao);
    for (GLuint k = 0; k < 5; ++k) glDisableVertexAttribArray(6 + k);
    for (GLuint k = 0; k < 4; ++k)
      glVertexAttrib4f(6 + k, land.model.m[k * 4], land.model.m[k * 4 + 1], land.model.m[k * 4 + 2],
                       land.model.m[k * 4 + 3]);
    glVertexAttrib4f(10, 1, 1, 1, 1);
    glDrawElements(GL_TRIANGLES, model->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
  }

  drawBatches(false, false);
  drawSkinned(false);
  // The sky where nothing was drawn: at the far plane, behind the depth test, so only the
  // pixels it shows are shaded.
  glDepthMask(GL_FALSE);
  glUseProgram(sky_);
  const Mat4 inv = invert(viewProj_);
  glUniformMatrix4fv(loc(sky_, "uInvViewProj"), 1, GL_FALSE, inv.data());
  setVec3(sky_, "uSunDir", sunDir_);
  setVec3(sky_, "uHorizon", kHorizon);
  setVec3(sky_, "uZenith", kZenith);
  setVec3(sky_, "uFogColour", kFogColour);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;

  glDepthMask(GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawBatches(false, true);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);

  // Resolve and scale to the window.
  if (q.msaa > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, targetW_, targetH_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
}

void Renderer::drawText(const std::vector<std::string>& lines, int width, int height) {
  static char buffer[60000];
  overlayVertices_.clear();
  const float scale = 2.0f;
  float y = 8;
  auto quadToTris = [&](const float* q, int quads, float r, float g, float b, float a) {
    // stb_easy_font writes 4 vertices of 16 bytes (x, y, z, colour) per quad.
    for (int k = 0; k < quads; ++k) {
      const float* v = q + k * 16;
      const int order[6] = {0, 1, 2, 0, 2, 3};
      for (int o : order) {
        overlayVertices_.insert(overlayVertices_.end(),
                                {8 + v[o * 4] * scale, y + v[o * 4 + 1] * scale, r, g, b, a});
      }
    }
  };
  for (const std::string& line : lines) {
    // A dark band behind the text keeps it readable on any background.
    const float w =
        static_cast<float>(stb_easy_font_width(const_cast<char*>(line.c_str()))) * scale;
    const float band[16] = {-2, -2, 0, 0, w / scale + 2, -2, 0, 0, w / scale + 2, 9, 0, 0,
                            -2, 9,  0, 0};
    quadToTris(band, 1, 0, 0, 0, 0.55f);
    const int quads =
        stb_easy_font_print(0, 0, const_cast<char*>(line.c_str()), nullptr, buffer, sizeof(buffer));
    quadToTris(reinterpret_cast<const float*>(buffer), quads, 1, 1, 0.85f, 1);
    y += 12 * scale;
  }
  if (overlayVertices_.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(overlay_);
  glUniform2f(loc(overlay_, "uScreen"), static_cast<float>(width), static_cast<float>(height));
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayVertices_.size() * sizeof(float)),
               overlayVertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(overlayVertices_.size() / 6));
  glDisable(GL_BLEND);
}

void Renderer::readPixels(int width, int height, std::vector<std::uint8_t>& rgb) const {
  rgb.resize(static_cast<std::size_t>(width * height * 3));
  std::vector<std::uint8_t> raw(rgb.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
  const auto row = static_cast<std::size_t>(width * 3);
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgb[static_cast<std::size_t>(y) * row],
                &raw[static_cast<std::size_t>(height - 1 - y) * row], row);
}

}  // namespace vel::render

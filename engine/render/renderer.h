// Draws the running scene with OpenGL 3.3 core (GLSL that also builds as GLSL ES 3.00).
//
// What it draws, and the rules it follows:
// - The view is the current camera (Camera::current()), with its field of view, far clip and
//   per-layer culling distances. Fog ends at the nearer of the far clip and the quality's
//   draw distance.
// - A MeshRenderer or SkinnedMeshRenderer draws the model assets/models/<material>.glb fitted
//   into its object's unit box (the object's scale is the size of the thing); without such a
//   file it draws its primitive `shape` in its `colour`. A skinned model plays the clip of the
//   state of the nearest Animator up its hierarchy (see pose.h), cross-fading between clips.
// - A MeshRenderer's shading kind says how it looks: "ground" stands for the physics' ground
//   plane, and the renderer draws its own land instead, flat at y = 0 under the map and hilly
//   beyond, with a lake, a sky, and scattered trees and rocks, drawn instanced (one draw call
//   per model); "water" draws as water with the material's scrolling texture offset; "blob" as
//   a soft shadow blob; "glow" unlit. Its alpha below 1 makes it translucent.
// - Quality 1..3 (the application's quality level) picks render scale, shadow resolution,
//   draw distance and multisampling.
// - Motion is smooth at any frame rate: every drawn object (and the camera) is drawn between
//   its pose at the start of the last fixed step and its pose now, by the engine's
//   interpolation factor. A StepPoseSystem records the poses at each step's start.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine_system.h"
#include "engine/render/mat4.h"
#include "engine/render/model.h"
#include "engine/render/pose.h"
#include "engine/render/step_poses.h"
#include "engine/render/world.h"

namespace vel {
class Engine;
class Scene;
class Camera;
class GameObject;
class Component;
}  // namespace vel

namespace vel::render {

struct Quality {
  float renderScale;
  int shadowSize;  // 0: no shadow map
  int shadowTaps;  // filtered look-ups into it per pixel: 1 or 4
  float drawDistance;
  int msaa;
  bool blendMipmaps;  // the ground's textures: blend two mipmap levels (else the nearest)
};
// The settings of quality level `level` (clamped to 1..3).
Quality qualityFor(int level);

struct FrameStats {
  int drawCalls = 0;
  int instances = 0;
  int skinned = 0;
};

class Renderer {
 public:
  explicit Renderer(std::filesystem::path modelsDir);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the programs and builds the land; needs a current GL context.
  bool init(std::string& error);
  // Draws the engine's scene into the default framebuffer of `width` x `height` pixels.
  // `dt` advances the animations (seconds of scaled time).
  void draw(Engine& engine, int width, int height, float dt);
  // Draws lines of text at the top left (the frame-time overlay).
  void drawText(const std::vector<std::string>& lines, int width, int height);
  // Reads the default framebuffer as RGB rows, top row first.
  void readPixels(int width, int height, std::vector<std::uint8_t>& rgb) const;

  const FrameStats& stats() const { return stats_; }
  // The land's trees and rocks (after init()).
  const std::vector<Scattered>& scattered() const { return scattered_; }
  // The camera's clip-from-world matrix of the last frame drawn (the UI places widgets that
  // hang over the world with it).
  const Mat4& viewProj() const { return viewProj_; }
  int quality() const { return qualityLevel_; }
  // Overrides the application's quality level (0: follow it).
  void forceQuality(int level) { forcedQuality_ = level; }
  // Records the poses of what is drawn, before the step that is starting moves them.
  void recordStepPoses(Engine& engine);

 private:
  struct Instance {
    Mat4 model;
    float tint[4];
  };
  struct Batch {
    const Model* model;
    int mode;
    bool blended;
    std::vector<Instance> instances;
  };
  struct Skinned {
    const Model* model;
    Mat4 world;
    const Playback* playback;
    float tint[4];  // a hit's flash; alpha below 1 while a removed body fades
  };
  // A compiled variant of the scene's shaders (shaders.h) and its per-draw uniforms.
  struct Program {
    GLuint id = 0;
    GLint fit = -1, joints = -1, mode = -1, offset = -1;
  };
  // What the programs' uniform block "Frame" holds (std140: mat4s, then vec4s).
  struct FrameUniforms {
    Mat4 viewProj, lightViewProj;
    float sunDir[4], sunColour[4], skyColour[4], groundColour[4], eye[4], fogColour[4];
    float fog[4];  // start, end, time
    float groundRect[4];
  };

  // The programs (renderer.cpp): a scene draw's variant follows its mode and this frame's
  // shadow look-ups.
  bool compilePrograms(std::string& error);
  const Program& sceneProgram(int mode, bool skinned) const;
  const Program& depthProgram(bool skinned) const { return depth_[skinned ? 1 : 0]; }
  void use(const Program& p);
  // Where an object is drawn this frame (renderer_motion.cpp).
  using Pose = StepPoses::Pose;
  Pose drawnPose(const GameObject& o) const;
  // What to draw, and instanced batches (renderer_instancing.cpp).
  // `fileExpected`: a missing file is worth a warning (a lit material names a model).
  const Model* modelFor(const std::string& material, bool fileExpected = true);
  const Model* shapeFor(const std::string& shape);
  void collect(Engine& engine, Vec3 eye, float dt);
  void add(const Model* model, int mode, bool blended, const Mat4& world, const float tint[4]);
  void drawBatches(bool shadowPass, bool blendedPass);
  bool visible(Vec3 centre, float radius) const;
  // Skinned models (renderer_skinned.cpp).
  void addSkinned(const Component& c, const Model* model, const Mat4& world, float dt);
  // Keeps drawing, fading, the dead bodies of `scene` whose objects were hidden (removed).
  void addFadingBodies(const Scene& scene, float dt);
  void drawSkinned(bool shadowPass);
  // The passes of a frame (renderer_shadow.cpp, renderer_world.cpp).
  void drawShadowMap(const Quality& q);
  void drawWorld(int width, int height, const Quality& q);
  void ensureTargets(int width, int height, const Quality& q);

  std::filesystem::path modelsDir_;
  std::map<std::string, std::unique_ptr<Model>, std::less<>> models_;  // null: no such file
  std::map<std::string, std::unique_ptr<Model>, std::less<>> shapes_;
  std::unique_ptr<Model> ground_, lake_;
  std::vector<GroundChunk> groundChunks_;
  std::vector<Scattered> scattered_;
  // Scene programs by shading (lit, ground, water, unlit), skinned and shadow look-ups (0, 1,
  // 4); only the variants drawn are built. Depth programs: static and skinned.
  std::array<Program, 4 * 2 * 3> scene_{};
  std::array<Program, 2> depth_{};
  GLuint current_ = 0;  // the program in use
  int taps_ = 0;        // this frame's shadow look-ups
  GLuint sky_ = 0, overlay_ = 0;
  GLuint frameUbo_ = 0;
  FrameUniforms frame_{};
  GLuint emptyVao_ = 0, instanceVbo_ = 0, whiteTexture_ = 0;
  GLuint groundTexture_ = 0, detailTexture_ = 0;
  Vec2 waterOffset_;  // this frame's scrolling of every water surface
  GLuint overlayVao_ = 0, overlayVbo_ = 0;
  GLuint shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 0;
  GLuint msFbo_ = 0, msColour_ = 0, msDepth_ = 0;  // multisampled scene target
  GLuint resolveFbo_ = 0, resolveColour_ = 0;      // single-sampled, scaled target
  GLuint resolveDepth_ = 0;
  int targetW_ = 0, targetH_ = 0, targetSamples_ = -1;
  int blendMipmaps_ = -1;  // the ground textures' filtering now (-1: not set)

  std::vector<Batch> batches_;
  std::vector<Skinned> skinned_;
  std::unordered_map<const void*, Playback> playbacks_;
  StepPoses stepPoses_;
  const Scene* stepScene_ = nullptr;  // the scene they were recorded in
  float blend_ = 1;                   // this frame's interpolation factor
  std::array<Mat4, kMaxJoints> joints_;
  std::array<NodePose, 128> scratchPose_;
  std::array<Mat4, 128> scratchGlobal_;
  std::array<float, 24> frustum_{};  // six planes
  Mat4 viewProj_, lightViewProj_;
  Vec3 eye_, sunDir_;
  float time_ = 0;
  float fogStart_ = 0, fogEnd_ = 1000;
  int qualityLevel_ = 1;
  int forcedQuality_ = 0;
  FrameStats stats_;
  std::vector<float> overlayVertices_;
};

// Records the renderer's step poses at the start of every fixed step (the input phase). A
// window that draws between steps adds it with its render system.
class StepPoseSystem : public EngineSystem {
 public:
  explicit StepPoseSystem(Renderer& renderer) : renderer_(renderer) {}
  std::string_view name() const override { return "step poses"; }
  SystemPhase phase() const override { return SystemPhase::Input; }
  void run(Engine& engine) override { renderer_.recordStepPoses(engine); }

 private:
  Renderer& renderer_;
};

}  // namespace vel::render

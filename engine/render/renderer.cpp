// The renderer (renderer.h): quality levels, GL resources, and the frame's order: the view and
// the sun, then collect, the shadow pass and the world pass. The passes live in
// renderer_instancing.cpp (what to draw, and instanced batches), renderer_skinned.cpp,
// renderer_shadow.cpp and renderer_world.cpp; the text overlay in renderer_text.cpp.
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/render/renderer_gl.h"
#include "engine/render/shaders.h"
#include "platform/components/camera.h"
#include "platform/components/light.h"
#include "platform/object.h"

namespace vel::render {

namespace {

// Constant, so every init passes scatter the same seed.
constexpr std::uint32_t kScatterSeed = 20240611;

// Index of a scene program: shading (from the draw's mode), skinned, shadow look-ups.
std::size_t variant(int mode, bool skinned, int taps) {
  // Four shadings, each with two skinned flags, each with three look-up counts, fill the 24 slots
  // of scene_. A skinned kLit draw with 4 taps gives (0 * 2 + 1) * 3 + 2 = 5. Any mode other than
  // lit, ground or water takes shading 3, the unlit one.
  const int shading = mode == kGround ? 1 : mode == kWater ? 2 : mode == kLit ? 0 : 3;
  const int t = taps >= 4 ? 2 : taps >= 1 ? 1 : 0;
  return static_cast<std::size_t>((shading * 2 + (skinned ? 1 : 0)) * 3 + t);
}

}  // namespace

Quality qualityFor(int level) {
  // The clamp makes default mean level 3. Values follow Quality's member order: level 1 draws at
  // half scale with a 1024 shadow map, one look-up and a draw distance of 130.
  switch (std::clamp(level, 1, 3)) {
    case 1:
      return {0.5f, 1024, 1, 130, 0, false};
    case 2:
      return {0.8f, 2048, 4, 220, 0, true};
    default:
      return {1.0f, 2048, 4, 320, 2, true};
  }
}

Renderer::Renderer(std::filesystem::path modelsDir) : modelsDir_(std::move(modelsDir)) {}

// Needs the GL context still current. Names left at 0, by a failed init or by targets never
// created, are ignored by the glDelete calls.
Renderer::~Renderer() {
  for (const Program& p : scene_)
    if (p.id != 0) glDeleteProgram(p.id);
  for (const Program& p : depth_)
    if (p.id != 0) glDeleteProgram(p.id);
  for (GLuint p : {sky_, overlay_})
    if (p != 0) glDeleteProgram(p);
  const GLuint buffers[] = {instanceVbo_, overlayVbo_, frameUbo_};
  glDeleteBuffers(3, buffers);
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

bool Renderer::compilePrograms(std::string& error) {
  auto build = [&](Program& p, const std::string& defines) {
    p.id = compileProgram(kSceneVertex, kSceneFragment, error, defines + kFrameBlock);
    if (p.id == 0) {
      error = "the scene program with \"" + defines + "\": " + error;
      return false;
    }
    // Every variant reads its Frame block from binding point 0, where init and draw bind
    // frameUbo_, so one upload a frame serves them all.
    glUniformBlockBinding(p.id, glGetUniformBlockIndex(p.id, "Frame"), 0);
    // glUniform1i writes to the program in use. The program keeps these texture units, so they are
    // set once here and not per draw.
    glUseProgram(p.id);
    glUniform1i(loc(p.id, "uTexture"), 0);
    glUniform1i(loc(p.id, "uShadow"), 1);
    glUniform1i(loc(p.id, "uGround"), 2);
    p.fit = loc(p.id, "uFit");
    p.joints = loc(p.id, "uJoints");
    p.mode = loc(p.id, "uMode");
    p.offset = loc(p.id, "uOffset");
    return true;
  };
  if (!build(depth_[0], "#define DEPTH\n") || !build(depth_[1], "#define DEPTH\n#define SKINNED\n"))
    return false;
  struct Kind {
    int mode;
    const char* define;
    bool skinned;
    bool shadowed;
  };
  // These rows build 13 of the 24 slots: three look-up counts for each shadowed row and one for
  // glow. Ground and water have no skinned build, so a skinned draw must use kLit or an unlit
  // mode.
  const Kind kinds[] = {{kLit, "", false, true},
                        {kLit, "#define SKINNED\n", true, true},
                        {kGround, "#define GROUND\n", false, true},
                        {kWater, "#define WATER\n", false, true},
                        {kGlow, "#define UNLIT\n", false, false}};
  for (const Kind& k : kinds)
    for (int taps : {0, 1, 4}) {
      if (!k.shadowed && taps > 0) continue;
      const std::string defines =
          std::string(k.define) + "#define SHADOW_TAPS " + std::to_string(taps) + "\n";
      if (!build(scene_[variant(k.mode, k.skinned, taps)], defines)) return false;
    }
  // build leaves its last program in use, so GL and current_ are reset together; use() relies on
  // the two agreeing.
  glUseProgram(0);
  current_ = 0;
  return true;
}

const Renderer::Program& Renderer::sceneProgram(int mode, bool skinned) const {
  // Unlit modes have a single build, so the skinned flag and the look-ups are dropped for them.
  // Without that, a glow draw in a shadowed frame would get a slot whose id is 0.
  const bool unlit = mode != kLit && mode != kGround && mode != kWater;
  return scene_[variant(mode, skinned && !unlit, unlit ? 0 : taps_)];
}

void Renderer::use(const Program& p) {
  if (current_ == p.id) return;
  glUseProgram(p.id);
  current_ = p.id;
}

bool Renderer::init(std::string& error) {
  if (!compilePrograms(error)) return false;
  glGenBuffers(1, &frameUbo_);
  glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
  // Only reserves the storage; draw fills it with glBufferSubData, which cannot grow it.
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameUbo_);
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
  // The default minifying filter expects mipmaps, which this single texel lacks, and the texture
  // would then count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenVertexArrays(1, &overlayVao_);
  glGenBuffers(1, &overlayVbo_);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  glEnableVertexAttribArray(0);
  // The vertex array remembers the buffer bound now. A vertex is six floats, 24 bytes: two for
  // attribute 0, then four for attribute 1 from byte 8.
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
    // Rows are packed without padding. 2048 and 128 texels of three bytes happen to be multiples
    // of 4, GL's default alignment, but other widths may not be.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  };
  // `texture` uploads whatever `pixels` holds, so each bake must be uploaded before the next one
  // refills it. The ground map is clamped at its edges, while the detail repeats.
  bakeGround(2048, 1024, pixels);
  texture(groundTexture_, 2048, 1024, false);
  bakeDetail(128, pixels);
  texture(detailTexture_, 128, 128, true);

  std::vector<Vertex> v;
  std::vector<std::uint32_t> i;
  buildGround(v, i, groundChunks_);
  ground_ = std::make_unique<Model>();
  ground_->name = "ground";
  uploadModel(*ground_, v, i);
  // The lists are reused, so they are emptied to keep the ground's triangles out of the lake.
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

void Renderer::draw(Engine& engine, int width, int height, float dt) {
  stats_ = {};
  // A window without area draws nothing and its clock stands still; a height of 0 would also break
  // the aspect ratio below.
  if (width <= 0 || height <= 0) return;
  qualityLevel_ = forcedQuality_ > 0 ? forcedQuality_ : engine.application().qualityLevel();
  qualityLevel_ = std::clamp(qualityLevel_, 1, 3);
  const Quality q = qualityFor(qualityLevel_);
  time_ += dt;
  Scene* scene = engine.scene();
  // Starts at -1, so the first frame always sets the filter; later frames touch it only when the
  // quality level changes it.
  if (blendMipmaps_ != (q.blendMipmaps ? 1 : 0)) {
    blendMipmaps_ = q.blendMipmaps ? 1 : 0;
    const GLint filter = q.blendMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    for (GLuint t : {groundTexture_, detailTexture_}) {
      glBindTexture(GL_TEXTURE_2D, t);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    }
  }

  // The view.
  Vec3 eye{0, 5, -10};
  Quat turn;
  float fov = 60, farClip = 1000;
  // Between the last step's start and now (recorded in another scene: now).
  blend_ = scene != nullptr && scene == stepScene_
               ? std::clamp(static_cast<float>(engine.interpolation()), 0.0f, 1.0f)
               : 1.0f;
  // Without a scene or a current camera, the default eye, turn and clip distances above stay in
  // force.
  if (scene != nullptr) {
    if (Camera* cam = Camera::current()) {
      const Pose view = drawnPose(cam->object());
      eye = view.position;
      turn = view.rotation;
      fov = std::clamp(cam->fieldOfView, 5.0f, 170.0f);
      farClip = std::max(cam->farClip, 1.0f);
    }
  }
  eye_ = eye;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  farClip = std::min(farClip, kLandHalf * 2);
  const Mat4 proj = Mat4::perspective(fov, aspect, 0.1f, farClip);
  viewProj_ = proj * Mat4::view(eye, turn);
  // At level 1 the draw distance of 130 puts the end of the fog at 208 and its start at 72.8,
  // unless the far clip is nearer.
  fogEnd_ = std::min(farClip, q.drawDistance * 1.6f);
  fogStart_ = fogEnd_ * 0.35f;
  // Frustum planes from the combined matrix (rows: r3 +- r0, r1, r2).
  for (int p = 0; p < 6; ++p) {
    // p = 0..5 gives rows 0, 0, 1, 1, 2, 2 with signs + and - in turn: left, right, bottom, top,
    // near, far. So p = 3 is r3 - r1, the top plane.
    const int row = p / 2;
    const float s = (p % 2 == 0) ? 1.0f : -1.0f;
    float* f = &frustum_[static_cast<std::size_t>(p * 4)];
    for (int c = 0; c < 4; ++c) f[c] = viewProj_(3, c) + s * viewProj_(row, c);
    // With unit normals, a plane's value at a point is its distance in world units.
    const float l = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (int c = 0; c < 4; ++c) f[c] /= l;
  }

  // The sun: the scene's first Light (shown or not) when it points downwards, else a
  // late-morning sun.
  sunDir_ = Vec3{-0.45f, 0.75f, -0.5f}.normalized();
  if (scene != nullptr)
    for (const Component* light : scene->componentsOf(Light::bindings())) {
      const Vec3 ahead = light->object().forward();
      // sunDir_ points towards the sun, hence the sign change. The break lets only the first light
      // count, even when it is refused for being too level.
      if (ahead.y < -0.2f) sunDir_ = ahead * -1.0f;
      break;
    }

  // Runs once eye_, frustum_ and blend_ hold this frame's values, so nothing read from them is a
  // frame old.
  if (scene != nullptr) collect(engine, eye, dt);

  // The sun's view: a square around the point the camera looks at.
  const bool shadows = q.shadowSize > 0;
  // Zero makes sceneProgram choose the variants that make no shadow look-ups.
  taps_ = shadows ? q.shadowTaps : 0;
  const Vec3 ahead = turn.forward();
  // Only the level part of the view direction counts, so the square stays 25 units ahead when the
  // camera tilts.
  const Vec3 focus = eye_ + Vec3{ahead.x, 0, ahead.z}.normalized() * 25.0f;
  // Half the square's side: 45, 67.5 and 90 for levels 1 to 3. Levels 1 and 3 get equally fine
  // shadows, as 90 / 1024 and 180 / 2048 are both about 0.088 units a texel.
  const float extent = 45.0f * static_cast<float>(qualityLevel_ + 1) / 2.0f;
  // The sun's eye sits 150 units from the focus, so the depth range of 1 to 400 reaches 149 units
  // towards the sun and 250 beyond the focus.
  const Mat4 lightView = Mat4::view(focus + sunDir_ * 150.0f, Quat::lookRotation(sunDir_ * -1.0f));
  lightViewProj_ = Mat4::ortho(-extent, extent, -extent, extent, 1.0f, 400.0f) * lightView;

  // What every program reads this frame, in one upload.
  auto put = [](float* out, Vec3 v, float w) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
  };
  frame_.viewProj = viewProj_;
  frame_.lightViewProj = lightViewProj_;
  put(frame_.sunDir, sunDir_, 0);
  put(frame_.sunColour, kSunColour, 0);
  put(frame_.skyColour, kSkyAmbient, 0);
  put(frame_.groundColour, kGroundAmbient, 0);
  put(frame_.eye, eye_, 1);
  put(frame_.fogColour, kFogColour, 1);
  frame_.fog[0] = fogStart_;
  frame_.fog[1] = fogEnd_;
  frame_.fog[2] = time_;
  frame_.fog[3] = 0;
  std::memcpy(frame_.groundRect, kGroundRect, sizeof(frame_.groundRect));
  // Binding points belong to the whole context, so other drawing between frames may have changed
  // this one.
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameUbo_);
  // Copied byte for byte, so FrameUniforms must keep the order and padding of the shaders' block.
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameUniforms), &frame_);

  current_ = 0;  // others (the UI) use programs between frames
  // The shadow map comes first because the world pass looks it up.
  if (shadows) drawShadowMap(q);
  drawWorld(width, height, q);
}

void Renderer::readPixels(int width, int height, std::vector<std::uint8_t>& rgb) const {
  rgb.resize(static_cast<std::size_t>(width * height * 3));
  std::vector<std::uint8_t> raw(rgb.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The default alignment of 4 would pad a row of 101 pixels from 303 to 304 bytes, and the read
  // would run past the end of raw.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
  const auto row = static_cast<std::size_t>(width * 3);
  // GL returns the bottom row first. With a height of 3, output rows 0, 1 and 2 come from rows 2,
  // 1 and 0.
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgb[static_cast<std::size_t>(y) * row],
                &raw[static_cast<std::size_t>(height - 1 - y) * row], row);
}

}  // namespace vel::render

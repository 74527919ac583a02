// The renderer's world pass (renderer.h): into the scaled, multisampled target go the land, the
// opaque batches and skinned models, the sky where nothing was drawn, then the blended
// batches; the target is resolved and scaled to the window.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/render/renderer.h"
#include "engine/render/renderer_gl.h"

namespace vel::render {

namespace {

// Each entry is a cofactor, divided by the determinant at the end. A determinant within 1e-12 of
// zero gives the zero matrix instead of a division by almost nothing.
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
  // The determinant comes from the four cofactors already worked out, times the matching entries
  // of `a`.
  float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  det = std::abs(det) > 1e-12f ? 1.0f / det : 0.0f;
  for (float& v : r.m) v *= det;
  return r;
}

}  // namespace

// Sizes the off-screen targets for the window and quality. The GL objects are made once, and their
// storage is renewed only when the scaled size or the sample count changes.
void Renderer::ensureTargets(int width, int height, const Quality& q) {
  // A width of 1920 at scale 0.75 gives 1440. The minimum of 1 keeps a window of zero size from
  // asking for empty storage.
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
  // Depth needs the same sample count and size as the colour buffer, or the framebuffer is not
  // complete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, q.msaa, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
  // This single-sample buffer has the size of the multisampled one, as a resolving blit cannot
  // scale.
  glBindRenderbuffer(GL_RENDERBUFFER, resolveColour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws the frame's world from the lists that collect filled. The shadow map has to be drawn
// before this, since the lit programs read it here.
void Renderer::drawWorld(int width, int height, const Quality& q) {
  // The scene, into the (scaled, multisampled) target.
  ensureTargets(width, height, q);
  // Without multisampling the scene goes straight into the resolve target, and the first blit at
  // the end is left out.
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
  // Unit 1 holds the shadow map and unit 2 the baked ground. Unit 0 must be active again
  // afterwards, because each draw binds its own texture without choosing a unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, taps_ > 0 ? shadowTexture_ : 0);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, groundTexture_);
  glActiveTexture(GL_TEXTURE0);

  // The land: the ground's chunks in view (runs of neighbours in one draw), and the lake.
  const Mat4 identity;
  // Both models are drawn with an identity matrix and a white tint, so their vertices are already
  // in world space.
  for (const auto& [model, mode] :
       {std::pair{ground_.get(), kGround}, std::pair{lake_.get(), kWater}}) {
    const Program& p = sceneProgram(mode, false);
    use(p);
    glUniformMatrix4fv(p.fit, 1, GL_FALSE, identity.data());
    if (p.offset >= 0) glUniform2f(p.offset, waterOffset_.x, waterOffset_.y);
    glBindTexture(GL_TEXTURE_2D, mode == kGround ? detailTexture_ : whiteTexture_);
    glBindVertexArray(model->vao);
    // The land is not instanced: with the arrays off, the constant attributes below stand in for
    // the instance data.
    for (GLuint k = 0; k < 5; ++k) glDisableVertexAttribArray(6 + k);
    for (GLuint k = 0; k < 4; ++k)
      glVertexAttrib4f(6 + k, identity.m[k * 4], identity.m[k * 4 + 1], identity.m[k * 4 + 2],
                       identity.m[k * 4 + 3]);
    glVertexAttrib4f(10, 1, 1, 1, 1);
    auto drawRange = [&](std::uint32_t first, std::uint32_t count) {
      if (count == 0) return;
      // The offset is in bytes, so the index number is multiplied by the size of an index.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(std::uintptr_t{first} * sizeof(std::uint32_t)));
      ++stats_.drawCalls;
    };
    if (mode != kGround) {
      drawRange(0, static_cast<std::uint32_t>(model->indexCount));
      continue;
    }
    // Joins visible chunks whose indices follow on. With four chunks of 600 indices and the third
    // hidden, the draws are (0, 1200) and (1800, 600). Chunks out of index order would still draw,
    // but in more calls.
    std::uint32_t first = 0, count = 0;
    for (const GroundChunk& c : groundChunks_) {
      if (!visible(c.centre, c.radius)) continue;
      if (first + count != c.first) {
        drawRange(first, count);
        first = c.first;
        count = 0;
      }
      count += c.count;
    }
    // The last run has no later chunk to end it; if nothing was visible its count is 0 and no draw
    // is made.
    drawRange(first, count);
  }

  drawBatches(false, false);
  drawSkinned(false);
  // The sky where nothing was drawn: at the far plane, behind the depth test, so only the
  // pixels it shows are shaded.
  glDepthMask(GL_FALSE);
  glUseProgram(sky_);
  // The program was bound without use(), so the record of the bound program is updated by hand.
  current_ = sky_;
  const Mat4 inv = invert(viewProj_);
  glUniformMatrix4fv(loc(sky_, "uInvViewProj"), 1, GL_FALSE, inv.data());
  setVec3(sky_, "uSunDir", sunDir_);
  setVec3(sky_, "uHorizon", kHorizon);
  setVec3(sky_, "uZenith", kZenith);
  setVec3(sky_, "uFogColour", kFogColour);
  // The vertex shader makes its three corners from gl_VertexID, but a core context still needs a
  // vertex array bound.
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;

  glDepthMask(GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Blended surfaces are hidden by solid ones but write no depth, so they do not cut holes in each
  // other. They blend in batch order, not sorted by distance.
  glDepthMask(GL_FALSE);
  drawBatches(false, true);
  // Depth writes must be back on before the next frame, as glClear leaves the depth buffer alone
  // while they are off.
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
  // Only colour is copied, and linear filtering smooths the change from target size to window
  // size.
  glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
}

}  // namespace vel::render

// The renderer's shadow pass (renderer.h): the opaque batches and skinned models into a depth
// map seen from the sun, around the point the camera looks at.
#include "engine/render/renderer.h"
#include "engine/render/renderer_gl.h"

namespace vel::render {

void Renderer::drawShadowMap(const Quality& q, Quat turn) {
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
  const Vec3 focus = eye_ + Vec3{ahead.x, 0, ahead.z}.normalized() * 25.0f;
  const float extent = 45.0f * static_cast<float>(qualityLevel_ + 1) / 2.0f;
  const Mat4 lightView = Mat4::view(focus + sunDir_ * 150.0f, Quat::lookRotation(sunDir_ * -1.0f));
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

}  // namespace vel::render

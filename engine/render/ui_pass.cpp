#include "engine/render/ui_pass.h"

#include "engine/engine.h"
#include "engine/render/shaders.h"

namespace vel::render {

namespace {

const char* const kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
void main() {
  vUv = aUv;
  vColour = aColour;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kFragment = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uAtlas;
uniform sampler2D uSprites;
out vec4 fragColour;
void main() {
  // Sprite vertices carry u + 2: the sprite atlas, tinted; the others the glyph atlas.
  if (vUv.x >= 2.0)
    fragColour = vColour * texture(uSprites, vec2(vUv.x - 2.0, vUv.y));
  else
    fragColour = vec4(vColour.rgb, vColour.a * texture(uAtlas, vUv).r);
}
)";

}  // namespace

UiPass::~UiPass() {
  if (ebo_ != 0) glDeleteBuffers(1, &ebo_);
  if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
  if (program_ != 0) glDeleteProgram(program_);
}

bool UiPass::init(const std::string& fontFile, std::string& error) {
  if (!font_.init(fontFile, error)) return false;
  glyphs_.font = &font_;
  program_ = compileProgram(kVertex, kFragment, error);
  if (program_ == 0) {
    error = "UI: " + error;
    return false;
  }
  screenAt_ = glGetUniformLocation(program_, "uScreen");
  atlasAt_ = glGetUniformLocation(program_, "uAtlas");
  spritesAt_ = glGetUniformLocation(program_, "uSprites");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  static_assert(sizeof(UiVertex) == 8 * sizeof(float), "x, y, u, v, r, g, b, a");
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(4 * sizeof(float)));
  glBindVertexArray(0);
  return true;
}

void UiPass::loadSprites(const std::filesystem::path& dir, std::vector<std::string>& messages) {
  std::string error;
  sprites_.loaded = sprites_.atlas.load(dir, error, messages);
  if (!sprites_.loaded)
    messages.push_back("UI: no sprites (" + error + "); images are drawn plain");
}

void UiPass::draw(Engine& engine, const UiLayout& layout, const UiInteraction* interaction,
                  int width, int height, const UiLook& look) {
  drawCalls_ = 0;
  if (engine.scene() == nullptr || program_ == 0) return;
  font_.beginFrame();
  list_.begin(glyphs_);
  painter_.paint(list_, *engine.scene(), layout, interaction, look, sprites_);
  if (!list_.indices().empty()) submit(width, height);
}

void UiPass::submit(int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(screenAt_, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(atlasAt_, 0);
  glUniform1i(spritesAt_, 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, sprites_.atlas.texture());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, font_.texture());
  glBindVertexArray(vao_);
  const auto& vertices = list_.vertices();
  const auto& indices = list_.indices();
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
               vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  drawCalls_ = 1;
}

}  // namespace vel::render

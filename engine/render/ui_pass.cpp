/*
 * Adapts the font and the sprite atlas to the interfaces the painter asks through, and sends the
 * finished list to the default framebuffer. init() has to succeed before anything is drawn;
 * loadSprites() may fail, and then images have no sprite. In draw() the order matters: the font
 * may clear its atlas, then the painter fills the list, which can rasterise new glyphs, and only
 * then is the list submitted with textures that hold them.
 */
#include "engine/render/ui_pass.h"

#include <epoxy/gl.h>

#include "engine/engine.h"
#include "engine/render/shaders.h"
#include "engine/render/ui_font.h"
#include "engine/render/ui_sprites.h"

namespace vel::render {

namespace {

// Turns pixels, counted from the top left with y down, into clip space. On an 800 x 600 screen
// (400, 150) becomes (0, 0.5).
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

// The glyph atlas's one channel is coverage and scales only the alpha, so flat shapes sampling a
// white texel keep their full colour. Atlas coordinates stay within 0 to 1, so the offset of 2
// cannot be confused with a glyph: u = 2.25 reads the sprite atlas at 0.25.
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

// The font as the draw list asks for it.
struct Glyphs final : UiGlyphs {
  // Not owned; set by UiPass::init() and null until then, so the calls below need init() first.
  UiFont* font = nullptr;
  const UiGlyph& glyph(char32_t c, int pixels) override { return font->glyph(c, pixels); }
  float ascent(int pixels) override { return font->ascent(pixels); }
  float lineHeight(int pixels) override { return font->lineHeight(pixels); }
  float whiteU() const override { return font->whiteU(); }
  float whiteV() const override { return font->whiteV(); }
  char32_t next(std::string_view s, std::size_t& i) const override { return nextCodepoint(s, i); }
};

// The sprite atlas; without one every image draws plain.
struct Sprites final : UiSpriteSource {
  UiSprites atlas;
  bool loaded = false;
  const UiSpriteRect* sprite(const std::string& name) override {
    // Without an atlas use() is not reached, so no warning is logged for each missing name.
    return loaded ? atlas.use(name) : nullptr;
  }
};

}  // namespace

// Must be destroyed with the GL context current. Names still 0 after an init() that stopped early
// are skipped.
struct UiPass::Gl {
  UiFont font;
  Glyphs glyphs;
  Sprites sprites;
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0;
  GLint screenAt = -1, atlasAt = -1, spritesAt = -1;  // uniform locations, looked up once
  ~Gl() {
    if (ebo != 0) glDeleteBuffers(1, &ebo);
    if (vbo != 0) glDeleteBuffers(1, &vbo);
    if (vao != 0) glDeleteVertexArrays(1, &vao);
    if (program != 0) glDeleteProgram(program);
  }
};

UiPass::UiPass() : gl_(std::make_unique<Gl>()) {}
// Defined here because unique_ptr needs the complete Gl to delete it.
UiPass::~UiPass() = default;

bool UiPass::init(const std::string& fontFile, std::string& error) {
  if (!gl_->font.init(fontFile, error)) return false;
  gl_->glyphs.font = &gl_->font;
  gl_->program = compileProgram(kVertex, kFragment, error);
  if (gl_->program == 0) {
    error = "UI: " + error;
    return false;
  }
  gl_->screenAt = glGetUniformLocation(gl_->program, "uScreen");
  gl_->atlasAt = glGetUniformLocation(gl_->program, "uAtlas");
  gl_->spritesAt = glGetUniformLocation(gl_->program, "uSprites");
  glGenVertexArrays(1, &gl_->vao);
  glGenBuffers(1, &gl_->vbo);
  glGenBuffers(1, &gl_->ebo);
  // The vertex array is bound first because it records the element buffer and the attribute
  // layout. GL_ARRAY_BUFFER itself is not recorded, which is why submit() binds the vertex buffer
  // again and not the index buffer.
  glBindVertexArray(gl_->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->ebo);
  // The attribute offsets below rest on this: position at byte 0, texture coordinates at 8, colour
  // at 16, 32 bytes a vertex.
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
  // `messages` also receives the index's bad lines, even when loading succeeds.
  gl_->sprites.loaded = gl_->sprites.atlas.load(dir, error, messages);
  if (!gl_->sprites.loaded)
    messages.push_back("UI: no sprites (" + error + "); images are drawn plain");
}

void UiPass::draw(Engine& engine, const UiLayout& layout, const UiInteraction* interaction,
                  int width, int height, const UiLook& look) {
  // Reset before the early return, so a frame that draws nothing reports 0.
  drawCalls_ = 0;
  if (engine.scene() == nullptr || gl_->program == 0) return;
  // Must come before painting: clearing the atlas later would spoil coordinates already in the
  // list.
  gl_->font.beginFrame();
  list_.begin(gl_->glyphs);
  painter_.paint(list_, *engine.scene(), layout, interaction, look, gl_->sprites);
  if (!list_.indices().empty()) submit(width, height);
}

void UiPass::submit(int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // With the depth test off, the order of the list decides what covers what. Depth test and
  // culling are left off on return, so a later 3D pass must turn on what it needs.
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(gl_->program);
  glUniform2f(gl_->screenAt, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(gl_->atlasAt, 0);
  glUniform1i(gl_->spritesAt, 1);
  // Unit 1 is set first so that unit 0 is the active one afterwards. Without a sprite atlas
  // texture 0 is bound, and no sprite rectangle has been handed out to sample it.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, gl_->sprites.atlas.texture());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, gl_->font.texture());
  glBindVertexArray(gl_->vao);
  const auto& vertices = list_.vertices();
  const auto& indices = list_.indices();
  glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
  // Both buffers get new storage at each submit, so their sizes follow the list.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
               vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STREAM_DRAW);
  // The null pointer is an offset of 0 into the vertex array's index buffer.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  drawCalls_ = 1;
}

}  // namespace vel::render

#include "engine/render/ui_pass.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/render/shaders.h"
#include "engine/ui/ui_interaction.h"
#include "platform/components/button.h"
#include "platform/components/controller_event.h"
#include "platform/components/image.h"
#include "platform/components/input_field.h"
#include "platform/components/joystick.h"
#include "platform/components/minimap_marker.h"
#include "platform/components/text.h"
#include "platform/object.h"

namespace vel::render {

namespace {

constexpr float kPi = 3.14159265f;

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

enum Align { kLeft, kCentre, kRight };

int alignOf(const std::string& a) {
  return a == "left" ? kLeft : a == "right" ? kRight : kCentre;
}

}  // namespace

UiPass::~UiPass() {
  if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
  if (program_ != 0) glDeleteProgram(program_);
}

bool UiPass::init(const std::string& fontFile, std::string& error) {
  if (!font_.init(fontFile, error)) return false;
  program_ = compileProgram(kVertex, kFragment, error);
  if (program_ == 0) {
    error = "UI: " + error;
    return false;
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = 8 * sizeof(float);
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
  haveSprites_ = sprites_.load(dir, error, messages);
  if (!haveSprites_) messages.push_back("UI: no sprites (" + error + "); images are drawn plain");
}

const SpriteRect* UiPass::sprite(const std::string& name) {
  return haveSprites_ ? sprites_.use(name) : nullptr;  // without an atlas all draw plain
}

// The part of a sprite from `from` to `to` (0..1 across) in the same part of `r`.
void UiPass::spriteQuad(const UiRect& r, const SpriteRect& sp, Colour c, float from, float to) {
  if (r.w <= 0 || r.h <= 0 || c.a <= 0 || to <= from) return;
  const float x0 = r.x + r.w * from, x1 = r.x + r.w * to;
  const float u0 = 2 + sp.u0 + (sp.u1 - sp.u0) * from, u1 = 2 + sp.u0 + (sp.u1 - sp.u0) * to;
  vertex(x0, r.y, u0, sp.v0, c);
  vertex(x1, r.y, u1, sp.v0, c);
  vertex(x1, r.y + r.h, u1, sp.v1, c);
  vertex(x0, r.y, u0, sp.v0, c);
  vertex(x1, r.y + r.h, u1, sp.v1, c);
  vertex(x0, r.y + r.h, u0, sp.v1, c);
}

// A clockwise sweep of `sweep` turns from 12 o'clock over the whole sprite: a fan from the
// centre to points on the rectangle's edge, with the corners it passes as fan points too.
void UiPass::spriteSweep(const UiRect& r, const SpriteRect& sp, Colour c, float sweep) {
  if (sweep <= 0 || r.w <= 0 || r.h <= 0) return;
  if (sweep >= 1) return spriteQuad(r, sp, c, 0, 1);
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  // The point on the edge in direction `turn` (0 at 12 o'clock, clockwise).
  auto edge = [&](float turn, float& x, float& y) {
    const float dx = std::sin(turn * 2 * kPi), dy = -std::cos(turn * 2 * kPi);
    const float tx = std::fabs(dx) > 1e-6f ? (r.w / 2) / std::fabs(dx) : 1e9f;
    const float ty = std::fabs(dy) > 1e-6f ? (r.h / 2) / std::fabs(dy) : 1e9f;
    const float t = std::min(tx, ty);
    x = cx + dx * t;
    y = cy + dy * t;
  };
  auto at = [&](float x, float y) {
    return std::pair{2 + sp.u0 + (sp.u1 - sp.u0) * (x - r.x) / r.w,
                     sp.v0 + (sp.v1 - sp.v0) * (y - r.y) / r.h};
  };
  const float cornerTurn = std::atan2(r.w, r.h) / (2 * kPi);  // the top-right corner
  const float corners[4] = {cornerTurn, 0.5f - cornerTurn, 0.5f + cornerTurn, 1 - cornerTurn};
  float turn = 0, px = 0, py = 0;
  edge(0, px, py);
  const auto [cu, cv] = at(cx, cy);
  for (int k = 0; turn < sweep; ++k) {
    float next = sweep;
    for (float corner : corners)
      if (corner > turn + 1e-5f && corner < next) next = corner;
    float nx = 0, ny = 0;
    edge(next, nx, ny);
    const auto [pu, pv] = at(px, py);
    const auto [nu, nv] = at(nx, ny);
    vertex(cx, cy, cu, cv, c);
    vertex(px, py, pu, pv, c);
    vertex(nx, ny, nu, nv, c);
    turn = next, px = nx, py = ny;
    if (k > 8) break;  // at most four corners and the end
  }
}

void UiPass::vertex(float x, float y, float u, float v, Colour c) {
  vertices_.insert(vertices_.end(), {x, y, u, v, c.r, c.g, c.b, c.a});
}

void UiPass::tri(float x0, float y0, float x1, float y1, float x2, float y2, Colour c) {
  const float u = font_.whiteU(), v = font_.whiteV();
  vertex(x0, y0, u, v, c);
  vertex(x1, y1, u, v, c);
  vertex(x2, y2, u, v, c);
}

void UiPass::arrow(float x, float y, float angle, float size, Colour c) {
  const float fx = std::cos(angle), fy = std::sin(angle);  // forward
  const float sx = -fy, sy = fx;                           // sideways
  // A dart: the tip ahead, two wings behind, a notch between them, so its way reads at once.
  auto dart = [&](float s, Colour col) {
    const float tipX = x + fx * 0.6f * s, tipY = y + fy * 0.6f * s;
    const float notchX = x - fx * 0.15f * s, notchY = y - fy * 0.15f * s;
    const float backX = x - fx * 0.4f * s, backY = y - fy * 0.4f * s;
    const float wing = 0.4f * s;
    tri(tipX, tipY, backX + sx * wing, backY + sy * wing, notchX, notchY, col);
    tri(tipX, tipY, notchX, notchY, backX - sx * wing, backY - sy * wing, col);
  };
  // A dark rim first, so the arrow reads over sky and snow alike.
  dart(size * 1.25f, {0, 0, 0, 0.7f * c.a});
  dart(size, c);
}

void UiPass::rect(const UiRect& r, Colour c) {
  if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
  tri(r.x, r.y, r.x + r.w, r.y, r.x + r.w, r.y + r.h, c);
  tri(r.x, r.y, r.x + r.w, r.y + r.h, r.x, r.y + r.h, c);
}

void UiPass::frame(const UiRect& r, float t, Colour c) {
  rect({r.x, r.y, r.w, t}, c);
  rect({r.x, r.y + r.h - t, r.w, t}, c);
  rect({r.x, r.y + t, t, r.h - 2 * t}, c);
  rect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

// A pie from `from` (turns clockwise from 12 o'clock) over `sweep` turns.
void UiPass::disc(float cx, float cy, float radius, Colour c, float from, float sweep) {
  if (radius <= 0 || sweep <= 0) return;
  const int segments = std::max(3, static_cast<int>(48 * sweep));
  for (int i = 0; i < segments; ++i) {
    const float a0 = (from + sweep * static_cast<float>(i) / segments) * 2 * kPi;
    const float a1 = (from + sweep * static_cast<float>(i + 1) / segments) * 2 * kPi;
    tri(cx, cy, cx + radius * std::sin(a0), cy - radius * std::cos(a0), cx + radius * std::sin(a1),
        cy - radius * std::cos(a1), c);
  }
}

float UiPass::lineWidth(std::string_view s, int px) {
  float w = 0;
  for (std::size_t i = 0; i < s.size();) w += font_.glyph(nextCodepoint(s, i), px).advance;
  return w;
}

// Breaks `s` into lines_ no wider than `width` at spaces and at line breaks.
void UiPass::wrap(std::string_view s, float width, int px) {
  lines_.clear();
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find('\n', start);
    if (end == std::string_view::npos) end = s.size();
    std::string_view para = s.substr(start, end - start);
    if (para.empty()) lines_.push_back({});
    while (!para.empty()) {
      std::size_t cut = para.size();
      while (lineWidth(para.substr(0, cut), px) > width) {
        const std::size_t space = para.rfind(' ', cut - 1);
        if (space == std::string_view::npos || space == 0) break;  // one long word: keep it
        cut = space;
      }
      lines_.push_back(para.substr(0, cut));
      para.remove_prefix(std::min(para.size(), cut + 1));
    }
    start = end + 1;
  }
}

void UiPass::text(std::string_view s, const UiRect& box, float pixels, Colour c, int align,
                  bool contrast) {
  if (s.empty() || box.w <= 0 || box.h <= 0) return;
  int px = std::max(6, static_cast<int>(std::lround(pixels)));
  float lh = 0;
  // Shrinks the size until the wrapped text fits its box.
  for (int tries = 0;; ++tries) {
    wrap(s, box.w, px);
    lh = font_.lineHeight(px);
    float widest = 0;
    for (std::string_view l : lines_) widest = std::max(widest, lineWidth(l, px));
    const bool fits = lh * static_cast<float>(lines_.size()) <= box.h + 1 && widest <= box.w + 1;
    if (fits || px <= 6 || tries > 12) break;
    px = std::max(6, static_cast<int>(static_cast<float>(px) * 0.88f));
  }
  const float total = lh * static_cast<float>(lines_.size());
  const float ascent = font_.ascent(px);
  float baseline = std::round(box.y + (box.h - total) / 2 + ascent);
  const Colour shadow{0, 0, 0, c.a * (contrast ? 0.85f : 0.55f)};
  for (std::string_view l : lines_) {
    const float w = lineWidth(l, px);
    float x = align == kLeft    ? box.x
              : align == kRight ? box.x + box.w - w
                                : box.x + (box.w - w) / 2;
    x = std::round(x);
    if (contrast) rect({x - 4, baseline - ascent - 2, w + 8, lh + 2}, {0, 0, 0, 0.8f});
    for (std::size_t i = 0; i < l.size();) {
      const Glyph& g = font_.glyph(nextCodepoint(l, i), px);
      if (g.width > 0) {
        const float x0 = x + g.left, y0 = baseline - g.top;
        const float off = std::max(1.0f, static_cast<float>(px) / 24);
        for (int pass = contrast ? 1 : 0; pass < 2; ++pass) {
          const Colour col = pass == 0 ? shadow : c;
          const float d = pass == 0 ? off : 0;
          vertex(x0 + d, y0 + d, g.u0, g.v0, col);
          vertex(x0 + d + g.width, y0 + d, g.u1, g.v0, col);
          vertex(x0 + d + g.width, y0 + d + g.height, g.u1, g.v1, col);
          vertex(x0 + d, y0 + d, g.u0, g.v0, col);
          vertex(x0 + d + g.width, y0 + d + g.height, g.u1, g.v1, col);
          vertex(x0 + d, y0 + d + g.height, g.u0, g.v1, col);
        }
      }
      x += g.advance;
    }
    baseline += lh;
  }
}

void UiPass::draw(Engine& engine, const UiLayout& layout, const UiInteraction* interaction,
                  int width, int height, const UiLook& look) {
  drawCalls_ = 0;
  if (engine.scene() == nullptr || program_ == 0) return;
  font_.beginFrame();
  vertices_.clear();
  const Button* hovered = interaction ? interaction->hovered() : nullptr;
  const Button* held = interaction ? interaction->held() : nullptr;
  const Button* focused =
      interaction && interaction->keyboardMode() ? interaction->focused() : nullptr;
  const InputField* editing = interaction ? interaction->editing() : nullptr;

  // The animal the minimap centres on: the one the joystick steers, else the player. The
  // edge arrows show only while a level is played (its joystick is shown).
  const GameObject* centre = engine.scene()->findPath("/Player");
  bool playing = false;
  for (Component* c : engine.scene()->componentsOf(Joystick::bindings()))
    if (auto* j = static_cast<Joystick*>(c); j->isActiveAndEnabled() && j->animal != nullptr) {
      centre = j->animal;
      playing = true;
    }

  for (const UiNode& n : layout.nodes()) {
    if (!n.shown) continue;
    const GameObject& o = *n.object;
    const UiRect& r = n.rect;
    const float s = n.scale;  // window pixels per reference pixel of this widget's screen
    const Button* button = nullptr;
    bool labelBelow = false;
    for (const auto& comp : o.components()) {
      if (!comp->enabled()) continue;
      if (auto* b = dynamic_cast<const Button*>(comp.get())) {
        button = b;
        const bool off = !b->interactable;
        Colour base = off            ? Colour{0.30f, 0.30f, 0.30f, 0.92f}
                      : b == held    ? Colour{0.09f, 0.19f, 0.12f, 0.96f}
                      : b == hovered ? Colour{0.26f, 0.46f, 0.30f, 0.96f}
                                     : Colour{0.16f, 0.32f, 0.21f, 0.94f};
        rect(r, base);
        frame(r, std::max(1.0f, 2 * s), {1, 1, 1, off ? 0.15f : 0.35f});
        if (b == focused) frame({r.x - 3, r.y - 3, r.w + 6, r.h + 6}, 3, {1, 0.85f, 0.2f, 1});
      } else if (auto* img = dynamic_cast<const Image*>(comp.get())) {
        const Colour c{img->colour.x, img->colour.y, img->colour.z, img->alpha};
        const SpriteRect* sp = sprite(img->sprite);
        UiRect box = r;
        // A labelled button that shows a sprite: the sprite above, its label beneath.
        if (sp != nullptr && button != nullptr && !button->label.empty()) {
          const float side = std::min(r.w * 0.9f, r.h * 0.68f);
          box = {r.x + (r.w - side) / 2, r.y + r.h * 0.05f, side, side};
          labelBelow = true;
        }
        if (o.get<Joystick>() != nullptr) {
          // The ring, and the knob where the pointer holds it.
          const float rad = std::min(r.w, r.h) / 2;
          const UiStick at = interaction ? interaction->stick() : UiStick{};
          const float kx = r.x + r.w / 2 + at.x * rad * 0.62f;
          const float ky = r.y + r.h / 2 - at.y * rad * 0.62f;
          if (sp != nullptr)
            spriteQuad(r, *sp, c);
          else
            disc(r.x + r.w / 2, r.y + r.h / 2, rad, {c.r, c.g, c.b, 0.28f});
          if (const SpriteRect* k = sprite("knob"))
            spriteQuad({kx - rad * 0.4f, ky - rad * 0.4f, rad * 0.8f, rad * 0.8f}, *k, c);
          else
            disc(kx, ky, rad * 0.38f, {1, 1, 1, 0.75f});
          continue;
        }
        // A control held down for an action (Sprint) lights up while the pointer holds it.
        if (const ControllerEvent* h = interaction ? interaction->holding() : nullptr;
            h != nullptr && &h->object() == &o)
          disc(r.x + r.w / 2, r.y + r.h / 2, std::min(r.w, r.h) / 2, {1, 1, 1, 0.3f});
        if (img->fillMethod == "radial") {
          if (sp != nullptr) {
            // What has recharged shows bright over a light pie; the rest waits dimmed.
            if (img->fill() < 1) {
              spriteQuad(box, *sp, {c.r, c.g, c.b, c.a * 0.3f});
              disc(box.x + box.w / 2, box.y + box.h / 2, std::min(box.w, box.h) / 2,
                   {c.r, c.g, c.b, c.a * 0.25f}, 0, img->fill());
            }
            spriteSweep(box, *sp, c, img->fill());
          } else {
            disc(box.x + box.w / 2, box.y + box.h / 2, std::min(box.w, box.h) / 2, c, 0,
                 img->fill());
          }
          continue;
        }
        const float fill = img->fillMethod == "horizontal" ? img->fill() : 1.0f;
        if (sp != nullptr)
          spriteQuad(box, *sp, c, 0, fill);
        else
          rect({box.x, box.y, box.w * fill, box.h}, c);
        if (o.name() == "Minimap" && centre != nullptr) {
          if (sp == nullptr) frame(r, std::max(1.0f, 2 * s), {1, 1, 1, 0.5f});
          const Vec3 at = centre->position();
          const float half = std::min(r.w, r.h) / 2, cx = r.x + r.w / 2, cy = r.y + r.h / 2;
          for (Component* mc : engine.scene()->componentsOf(MinimapMarker::bindings())) {
            auto* m = static_cast<MinimapMarker*>(mc);
            if (!m->shown() || &m->object() == centre) continue;
            const Vec3 p = m->object().position();
            float dx = (p.x - at.x) / kMinimapRange, dy = -(p.z - at.z) / kMinimapRange;
            const float len = std::max(std::fabs(dx), std::fabs(dy));
            if (len > 0.94f) dx *= 0.94f / len, dy *= 0.94f / len;  // beyond the map: its edge
            disc(cx + dx * half, cy + dy * half, std::max(3.0f, half * 0.05f),
                 {m->colour.x, m->colour.y, m->colour.z, 1});
          }
          const float a = half * 0.09f;
          tri(cx, cy - a * 1.4f, cx + a, cy + a, cx - a, cy + a, {1, 1, 1, 1});
          if (playing) {
            const float px = layout.scale();
            collectEdgeArrows(*engine.scene(), layout.viewProj(), layout.canvas().w,
                              layout.canvas().h, kEdgeArrowInset * px, kEdgeArrowSize * px, centre,
                              arrows_);
            for (const EdgeArrow& e : arrows_)
              arrow(e.x, e.y, e.angle, kEdgeArrowSize * px,
                    {e.colour.x, e.colour.y, e.colour.z, 1});
          }
        }
      } else if (auto* t = dynamic_cast<const Text*>(comp.get())) {
        const Colour c = look.highContrast ? Colour{1, 1, 1, 1}
                                           : Colour{t->colour.x, t->colour.y, t->colour.z, 1};
        text(t->text, r, t->fontSize * n.scale, c, alignOf(t->alignment), look.highContrast);
      } else if (auto* f = dynamic_cast<const InputField*>(comp.get())) {
        const bool active = f == editing;
        rect(r, {0.05f, 0.07f, 0.06f, 0.92f});
        frame(r, std::max(1.0f, 2 * s), active ? Colour{1, 0.85f, 0.2f, 1} : Colour{1, 1, 1, 0.4f});
        const UiRect inner{r.x + 12 * s, r.y, r.w - 24 * s, r.h};
        const float px = std::min(r.h * 0.5f, 36 * s);
        const bool empty = f->text.empty();
        const float w = lineWidth(f->text, static_cast<int>(std::lround(px)));
        if (active && interaction->selectionAll() && !empty)
          rect({inner.x - 2, r.y + r.h * 0.2f, w + 4, r.h * 0.6f}, {0.2f, 0.4f, 0.8f, 0.8f});
        text(empty ? f->placeholder : f->text, inner, px,
             empty ? Colour{0.6f, 0.6f, 0.6f, 1} : Colour{1, 1, 1, 1}, kLeft, false);
        if (active && std::fmod(look.time, 1.0f) < 0.55f)
          rect({inner.x + w + 2, r.y + r.h * 0.2f, std::max(2.0f, 2 * s), r.h * 0.6f},
               {1, 1, 1, 1});
        if (f->characterLimit > 0) {
          std::size_t letters = 0;
          for (std::size_t i = 0; i < f->text.size(); nextCodepoint(f->text, i)) ++letters;
          const std::string count =
              std::to_string(letters) + "/" + std::to_string(f->characterLimit);
          text(count, {r.x, r.y + r.h, r.w, r.h * 0.4f}, r.h * 0.3f, {0.8f, 0.8f, 0.8f, 1}, kRight,
               false);
        }
      }
    }
    if (button != nullptr && !button->label.empty()) {
      const Colour c = button->interactable ? Colour{1, 1, 1, 1} : Colour{0.75f, 0.75f, 0.75f, 1};
      if (labelBelow) {
        const UiRect below{r.x + 4 * s, r.y + r.h * 0.72f, r.w - 8 * s, r.h * 0.26f};
        text(button->label, below, std::min(below.h * 0.85f, 30 * s), c, kCentre,
             look.highContrast);
      } else {
        const float px = std::min(r.h * 0.42f, 34 * s);
        text(button->label, {r.x + 6 * s, r.y, r.w - 12 * s, r.h}, px, c, kCentre,
             look.highContrast);
      }
    }
  }
  if (vertices_.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(glGetUniformLocation(program_, "uScreen"), static_cast<float>(width),
              static_cast<float>(height));
  glUniform1i(glGetUniformLocation(program_, "uAtlas"), 0);
  glUniform1i(glGetUniformLocation(program_, "uSprites"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, sprites_.texture());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, font_.texture());
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
               vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / 8));
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  drawCalls_ = 1;
}

}  // namespace vel::render

/*
 * Turns the painters' calls into one growing stream of vertices and indices, cut into commands by
 * index range. A shape call brackets its geometry between `open` and `close`, and the helpers in
 * between only append, so the order of calls is the order of drawing. `begin` has to come first,
 * since flat shapes and text both read the font through `glyphs_`. Text is wrapped into `lines_`,
 * shrunk until it fits, then laid out glyph by glyph.
 */
#include "engine/ui/ui_draw_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vel {

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

// Resets `object_` as well, so commands made before the first `setObject` carry no object from the
// previous frame.
void UiDrawList::begin(UiGlyphs& glyphs) {
  glyphs_ = &glyphs;
  object_ = nullptr;
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  depth_ = 0;
}

// Only the outermost call lists a command. It notes where its indices start, and `close` fills in
// the count. Each `open` needs its `close`, which is why the shape methods do their early returns
// before opening.
void UiDrawList::open(UiDrawKind kind, const UiRect& r, UiColour c) {
  if (depth_++ > 0) return;
  commands_.push_back({kind, object_, r, c, static_cast<std::uint32_t>(indices_.size()), 0});
}

void UiDrawList::close() {
  if (--depth_ > 0) return;
  // Nested calls list nothing, so the last command is still the one the outermost `open` pushed.
  UiDrawCommand& cmd = commands_.back();
  cmd.indexCount = static_cast<std::uint32_t>(indices_.size()) - cmd.firstIndex;
  if (cmd.indexCount == 0) commands_.pop_back();  // nothing drawn, nothing listed
}

void UiDrawList::vertex(float x, float y, float u, float v, UiColour c) {
  vertices_.push_back({x, y, u, v, c});
}

// Expects the four corners in order around the outline. With 8 vertices listed, `a` is 4 and the
// indices are 4 5 6 and 4 6 7, counted from the start of the frame's list.
void UiDrawList::quad() {
  const auto a = static_cast<std::uint32_t>(vertices_.size() - 4);
  indices_.insert(indices_.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
}

void UiDrawList::flat(float x0, float y0, float x1, float y1, float x2, float y2, UiColour c) {
  const float u = glyphs_->whiteU(), v = glyphs_->whiteV();
  const auto a = static_cast<std::uint32_t>(vertices_.size());
  vertex(x0, y0, u, v, c);
  vertex(x1, y1, u, v, c);
  vertex(x2, y2, u, v, c);
  indices_.insert(indices_.end(), {a, a + 1, a + 2});
}

void UiDrawList::flatRect(const UiRect& r, UiColour c) {
  // Appends nothing for an empty or fully transparent box, so a `rect` made of it leaves no
  // command.
  if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
  const float u = glyphs_->whiteU(), v = glyphs_->whiteV();
  vertex(r.x, r.y, u, v, c);
  vertex(r.x + r.w, r.y, u, v, c);
  vertex(r.x + r.w, r.y + r.h, u, v, c);
  vertex(r.x, r.y + r.h, u, v, c);
  quad();
}

void UiDrawList::rect(const UiRect& r, UiColour c) {
  open(UiDrawKind::Panel, r, c);
  flatRect(r, c);
  close();
}

void UiDrawList::frame(const UiRect& r, float t, UiColour c) {
  open(UiDrawKind::Frame, r, c);
  flatRect({r.x, r.y, r.w, t}, c);
  flatRect({r.x, r.y + r.h - t, r.w, t}, c);
  // The sides stop short of the top and bottom strips, so a translucent colour is not laid twice
  // at the corners. A box 40 high with `t` 2 gets sides 36 high.
  flatRect({r.x, r.y + t, t, r.h - 2 * t}, c);
  flatRect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
  close();
}

void UiDrawList::triangle(float x0, float y0, float x1, float y1, float x2, float y2, UiColour c) {
  const float left = std::min({x0, x1, x2}), top = std::min({y0, y1, y2});
  open(UiDrawKind::Shape, {left, top, std::max({x0, x1, x2}) - left, std::max({y0, y1, y2}) - top},
       c);
  flat(x0, y0, x1, y1, x2, y2, c);
  close();
}

void UiDrawList::disc(float cx, float cy, float radius, UiColour c, float from, float sweep) {
  if (radius <= 0 || sweep <= 0) return;
  open(UiDrawKind::Shape, {cx - radius, cy - radius, 2 * radius, 2 * radius}, c);
  // 48 segments to a full turn and at least 3: a quarter turn gets 12, a sweep of 0.05 would get 2
  // and gets 3.
  const int segments = std::max(3, static_cast<int>(48 * sweep));
  for (int i = 0; i < segments; ++i) {
    const float a0 = (from + sweep * static_cast<float>(i) / segments) * 2 * kPi;
    const float a1 = (from + sweep * static_cast<float>(i + 1) / segments) * 2 * kPi;
    // Sine for x and minus cosine for y put turn 0 at the top and run clockwise, as y grows
    // downwards: turn 0.25 lands at (cx + radius, cy).
    flat(cx, cy, cx + radius * std::sin(a0), cy - radius * std::cos(a0), cx + radius * std::sin(a1),
         cy - radius * std::cos(a1), c);
  }
  close();
}

void UiDrawList::arrow(float x, float y, float angle, float size, UiColour c) {
  const float fx = std::cos(angle), fy = std::sin(angle);  // forward
  const float sx = -fy, sy = fx;                           // sideways
  open(UiDrawKind::Shape, {x - size, y - size, 2 * size, 2 * size}, c);
  // A dart: the tip ahead, two wings behind, a notch between them, so its way reads at once.
  auto dart = [&](float s, UiColour col) {
    // At size 20 the tip is 12 ahead, the notch 3 behind, and the wings 8 back and 8 to each side.
    const float tipX = x + fx * 0.6f * s, tipY = y + fy * 0.6f * s;
    const float notchX = x - fx * 0.15f * s, notchY = y - fy * 0.15f * s;
    const float backX = x - fx * 0.4f * s, backY = y - fy * 0.4f * s;
    const float wing = 0.4f * s;
    flat(tipX, tipY, backX + sx * wing, backY + sy * wing, notchX, notchY, col);
    flat(tipX, tipY, notchX, notchY, backX - sx * wing, backY - sy * wing, col);
  };
  // A dark rim first, so the arrow reads over sky and snow alike.
  dart(size * 1.25f, {0, 0, 0, 0.7f * c.a});
  dart(size, c);
  close();
}

void UiDrawList::sprite(const UiRect& r, const UiSpriteRect& sp, UiColour c, float from, float to) {
  if (r.w <= 0 || r.h <= 0 || c.a <= 0 || to <= from) return;
  open(UiDrawKind::Sprite, r, c);
  // Box and atlas coordinates are cut by the same fractions, so a partly filled sprite is cropped,
  // not squeezed: a box 200 wide at x 10 with `to` 0.5 ends at 110.
  const float x0 = r.x + r.w * from, x1 = r.x + r.w * to;
  const float u0 = 2 + sp.u0 + (sp.u1 - sp.u0) * from, u1 = 2 + sp.u0 + (sp.u1 - sp.u0) * to;
  vertex(x0, r.y, u0, sp.v0, c);
  vertex(x1, r.y, u1, sp.v0, c);
  vertex(x1, r.y + r.h, u1, sp.v1, c);
  vertex(x0, r.y + r.h, u0, sp.v1, c);
  quad();
  close();
}

// A fan from the centre to points on the rectangle's edge, with the corners it passes as fan
// points too.
void UiDrawList::spriteSweep(const UiRect& r, const UiSpriteRect& sp, UiColour c, float sweep) {
  if (sweep <= 0 || r.w <= 0 || r.h <= 0) return;
  if (sweep >= 1) return sprite(r, sp, c, 0, 1);
  open(UiDrawKind::Sprite, r, c);
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  // The point on the edge in direction `turn` (0 at 12 o'clock, clockwise).
  auto edge = [&](float turn, float& x, float& y) {
    const float dx = std::sin(turn * 2 * kPi), dy = -std::cos(turn * 2 * kPi);
    // The nearer side stops the ray. The huge fallback keeps a ray parallel to a side from
    // dividing by zero.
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
  // A square gives 0.125, so its corners lie at 0.125, 0.375, 0.625 and 0.875.
  const float cornerTurn = std::atan2(r.w, r.h) / (2 * kPi);  // the top-right corner
  const float corners[4] = {cornerTurn, 0.5f - cornerTurn, 0.5f + cornerTurn, 1 - cornerTurn};
  float turn = 0, px = 0, py = 0;
  edge(0, px, py);
  const auto [cu, cv] = at(cx, cy);
  // Each triangle ends at the next corner or at the sweep's end, as one spanning a corner would
  // cut it off. On a square, a sweep of 0.5 stops at 0.125, 0.375 and 0.5.
  for (int k = 0; turn < sweep; ++k) {
    float next = sweep;
    for (float corner : corners)
      if (corner > turn + 1e-5f && corner < next) next = corner;
    float nx = 0, ny = 0;
    edge(next, nx, ny);
    const auto [pu, pv] = at(px, py);
    const auto [nu, nv] = at(nx, ny);
    const auto a = static_cast<std::uint32_t>(vertices_.size());
    vertex(cx, cy, cu, cv, c);
    vertex(px, py, pu, pv, c);
    vertex(nx, ny, nu, nv, c);
    indices_.insert(indices_.end(), {a, a + 1, a + 2});
    turn = next, px = nx, py = ny;
    if (k > 8) break;  // at most four corners and the end
  }
  close();
}

float UiDrawList::lineWidth(std::string_view s, int px) {
  float w = 0;
  for (std::size_t i = 0; i < s.size();) w += glyphs_->glyph(glyphs_->next(s, i), px).advance;
  return w;
}

std::size_t UiDrawList::letters(std::string_view s) const {
  std::size_t n = 0;
  // `next` is called only to move `i` on, so a character of several bytes counts once.
  for (std::size_t i = 0; i < s.size(); glyphs_->next(s, i)) ++n;
  return n;
}

// Breaks `s` into lines_ no wider than `width` at spaces and at line breaks.
void UiDrawList::wrap(std::string_view s, float width, int px) {
  // The lines are views into `s`, good only while its characters live.
  lines_.clear();
  std::size_t start = 0;
  // `<=` lets text that ends in a line break yield a last empty line.
  while (start <= s.size()) {
    std::size_t end = s.find('\n', start);
    if (end == std::string_view::npos) end = s.size();
    std::string_view para = s.substr(start, end - start);
    if (para.empty()) lines_.push_back({});
    while (!para.empty()) {
      std::size_t cut = para.size();
      while (lineWidth(para.substr(0, cut), px) > width) {
        // Steps back one space at a time: "one two three" is tried whole, then as "one two", then
        // as "one". An overlong word stays whole, and `text` sees it in `widest`.
        const std::size_t space = para.rfind(' ', cut - 1);
        if (space == std::string_view::npos || space == 0) break;  // one long word: keep it
        cut = space;
      }
      lines_.push_back(para.substr(0, cut));
      // Also drops the space at the cut; `min` covers the last piece, which has none.
      para.remove_prefix(std::min(para.size(), cut + 1));
    }
    start = end + 1;
  }
}

void UiDrawList::text(std::string_view s, const UiRect& box, float pixels, UiColour c,
                      UiAlign align, bool contrast) {
  if (s.empty() || box.w <= 0 || box.h <= 0) return;
  open(UiDrawKind::Text, box, c);
  int px = std::max(6, static_cast<int>(std::lround(pixels)));
  float lh = 0;
  // Shrinks the size until the wrapped text fits its box.
  for (int tries = 0;; ++tries) {
    // Wrapped afresh at each size, since smaller letters may need fewer lines. From 20 the sizes
    // run 17, 14, 12, 10, 8, 7, 6; text still too big at the end is drawn past its box.
    wrap(s, box.w, px);
    lh = glyphs_->lineHeight(px);
    float widest = 0;
    for (std::string_view l : lines_) widest = std::max(widest, lineWidth(l, px));
    const bool fits = lh * static_cast<float>(lines_.size()) <= box.h + 1 && widest <= box.w + 1;
    if (fits || px <= 6 || tries > 12) break;
    px = std::max(6, static_cast<int>(static_cast<float>(px) * 0.88f));
  }
  const float total = lh * static_cast<float>(lines_.size());
  const float ascent = glyphs_->ascent(px);
  // Two lines of 15 with ascent 12 in a box at y 100, 40 high, put the first baseline at 100 + 5 +
  // 12 = 117.
  float baseline = std::round(box.y + (box.h - total) / 2 + ascent);
  const UiColour shadow{0, 0, 0, c.a * (contrast ? 0.85f : 0.55f)};
  for (std::string_view l : lines_) {
    const float w = lineWidth(l, px);
    float x = align == UiAlign::Left    ? box.x
              : align == UiAlign::Right ? box.x + box.w - w
                                        : box.x + (box.w - w) / 2;
    x = std::round(x);
    // Added before the line's glyphs, so it lies beneath them.
    if (contrast) flatRect({x - 4, baseline - ascent - 2, w + 8, lh + 2}, {0, 0, 0, 0.8f});
    for (std::size_t i = 0; i < l.size();) {
      const UiGlyph& g = glyphs_->glyph(glyphs_->next(l, i), px);
      // A glyph without a bitmap draws nothing but still advances the pen.
      if (g.width > 0) {
        const float x0 = x + g.left, y0 = baseline - g.top;
        const float off = std::max(1.0f, static_cast<float>(px) / 24);
        // The shadow goes first, under its glyph; with `contrast` the band replaces it.
        for (int pass = contrast ? 1 : 0; pass < 2; ++pass) {
          const UiColour col = pass == 0 ? shadow : c;
          const float d = pass == 0 ? off : 0;
          vertex(x0 + d, y0 + d, g.u0, g.v0, col);
          vertex(x0 + d + g.width, y0 + d, g.u1, g.v0, col);
          vertex(x0 + d + g.width, y0 + d + g.height, g.u1, g.v1, col);
          vertex(x0 + d, y0 + d + g.height, g.u0, g.v1, col);
          quad();
        }
      }
      x += g.advance;
    }
    baseline += lh;
  }
  close();
}

}  // namespace vel

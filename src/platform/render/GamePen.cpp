/*
 * Builds the interface's shapes and lettering by appending to an ImGui draw list, where later
 * calls cover earlier ones: shadows go down first, box outlines last. Boxes arrive in window
 * pixels, while radii, edges and offsets come from the style through px(), so `scale` has to be
 * right before drawing or measuring. card() and button() share shadow(); caption(), symbol() and
 * richText() end in outlinedText(). With a null draw list, caption() and richText() run the same
 * layout and only measure. The pen holds references to style, fonts and sprites, which must
 * outlive it.
 */
#include "platform/render/GamePen.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace tarrow::render {

namespace {

ImVec2 im(const Vec2& v) { return ImVec2(v.x, v.y); }

// Past the large rasterisation type is scaled up; this only stops a runaway size.
constexpr float kLargestText = 720.0f;  // pixels

// Green weighs most: yellow scores 0.886 and counts as light, pure green scores 0.587 and does
// not.
bool isLight(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.6f; }

// Text drawn with a ring of copies in the edge colour under it: readable on any picture. Thin
// outlines (body text) need only the four diagonals; thick ones (captions) take eight.
void outlinedText(ImDrawList* draw, ImFont* font, float size, ImVec2 at, unsigned colour, unsigned edge, float width,
                  const char* begin, const char* end) {
  // Callers pass a width of 0 to have no ring; then only the face is drawn.
  if (width > 0.2f) {
    int copies = width < 1.6f ? 4 : 8;
    for (int i = 0; i < copies; ++i) {
      float a = static_cast<float>(i) * 6.2831853f / static_cast<float>(copies) + (copies == 4 ? 0.785398f : 0.0f);
      draw->AddText(font, size, ImVec2(at.x + std::cos(a) * width, at.y + std::sin(a) * width), edge, begin, end);
    }
  }
  draw->AddText(font, size, at, colour, begin, end);
}

}  // namespace

unsigned toImColor(const Color& c, float alpha) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

// t is not clamped here: 0 gives a, 1 gives b, and alpha is mixed like the other channels.
Color mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void GamePen::shadow(ImDrawList* draw, const Vec2& lo, const Vec2& hi, float radius, float alpha) const {
  // A few widening, fading copies below the shape read as a soft shadow.
  const Color base = style_.palette.shadow;
  float offset = px(style_.shadow.offset), spread = px(style_.shadow.spread);
  constexpr int kLayers = 2;
  for (int i = kLayers; i >= 1; --i) {
    // i = 2 grows by the full spread and is drawn first, i = 1 by half of it. Each layer gets 0.7
    // of the alpha, so the shadow is darkest where the two overlap.
    float grow = spread * static_cast<float>(i) / kLayers;
    draw->AddRectFilled(ImVec2(lo.x - grow * 0.5f, lo.y + offset - grow * 0.3f),
                        ImVec2(hi.x + grow * 0.5f, hi.y + offset + grow * 0.6f), toImColor(base, alpha / kLayers * 1.4f),
                        radius + grow);
  }
}

void GamePen::card(ImDrawList* draw, const Vec2& lo, const Vec2& hi, const Color& fill, float alpha) const {
  // Corners are held to half the shorter side: a 40 by 20 box gets a radius of 10 at most.
  float radius = std::min(px(style_.radius.card), std::min(hi.x - lo.x, hi.y - lo.y) * 0.5f);
  shadow(draw, lo, hi, radius, alpha);
  draw->AddRectFilled(im(lo), im(hi), toImColor(fill, alpha), radius);
  draw->AddRect(im(lo), im(hi), toImColor(style_.palette.cardEdge, alpha), radius, 0, px(style_.outline.card));
}

void GamePen::button(ImDrawList* draw, const Vec2& lo0, const Vec2& hi0, const Color& fill0, bool pressed, bool live,
                     float alpha) const {
  float radius = std::min(px(style_.radius.button), std::min(hi0.x - lo0.x, hi0.y - lo0.y) * 0.5f);
  // A button that is not live keeps only a quarter of its own colour.
  Color fill = live ? fill0 : mix(fill0, style_.palette.disabled, 0.75f);
  // A pressed key drops by 0.6 of the shadow's offset and loses its shadow, so it seems to rest on
  // the surface.
  float sink = pressed ? px(style_.shadow.offset) * 0.6f : 0.0f;
  Vec2 lo(lo0.x, lo0.y + sink), hi(hi0.x, hi0.y + sink);
  if (!pressed) shadow(draw, lo, hi, radius, alpha);
  // The darker body fills the whole box and shows as a lip where the face stops short of the
  // bottom. On a key 50 pixels high the lip is 6, and the light band runs from 3.6 to 19 pixels
  // below the top.
  draw->AddRectFilled(im(lo), im(hi), toImColor(mix(fill, Color::black(), 0.18f), alpha), radius);
  // The face, with a lighter band on top: a raised, glossy key.
  float lip = (hi.y - lo.y) * 0.12f;
  draw->AddRectFilled(im(lo), ImVec2(hi.x, hi.y - lip), toImColor(fill, alpha), radius);
  draw->AddRectFilled(ImVec2(lo.x + radius * 0.6f, lo.y + lip * 0.6f), ImVec2(hi.x - radius * 0.6f, lo.y + (hi.y - lo.y) * 0.38f),
                      toImColor(mix(fill, Color::white(), 0.35f), alpha * 0.7f), radius * 0.5f);
  draw->AddRect(im(lo), im(hi), toImColor(style_.palette.buttonEdge, alpha), radius, 0, px(style_.outline.button));
}

bool GamePen::sprite(ImDrawList* draw, const std::string& name, const Vec2& lo, const Vec2& hi, const Color& tint,
                     float alpha, float fill) const {
  const SpriteAtlas::Sprite* s = sprites_.find(name);
  if (!s) return false;
  float w = hi.x - lo.x, h = hi.y - lo.y;
  // The tighter side decides: 50 by 50 art in a 200 by 100 box is scaled by 2 and starts 50 pixels
  // in from the left.
  float fit = std::min(w / s->pixels.x, h / s->pixels.y);
  Vec2 size = s->pixels * fit;
  Vec2 a(lo.x + (w - size.x) * 0.5f, lo.y + (h - size.y) * 0.5f);
  Vec2 b = a + size;
  fill = std::clamp(fill, 0.0f, 1.0f);
  Vec2 uvMax = s->uvMax;
  // The box and the texture range are cut by the same share, so a part-filled picture is cropped,
  // not squeezed.
  if (fill < 1.0f) {
    b.x = a.x + size.x * fill;
    uvMax.x = s->uvMin.x + (s->uvMax.x - s->uvMin.x) * fill;
  }
  // The art is sampled from ImGui's font texture, so the sprites' uvs are positions in that atlas.
  draw->AddImage(ImGui::GetIO().Fonts->TexID, im(a), im(b), im(s->uvMin), im(uvMax), toImColor(tint, alpha));
  return true;
}

void GamePen::symbol(ImDrawList* draw, unsigned codePoint, const Vec2& centre, float pixels, const Color& colour,
                     float alpha) const {
  ImFont* font = pixels >= fonts_.largeFrom && fonts_.iconsLarge ? fonts_.iconsLarge : fonts_.icons;
  // Code point 0 means no symbol. The packing below fits U+0800 to U+FFFF only: U+F015 becomes EF
  // 80 95.
  if (!font || codePoint == 0) return;
  // The icon font's code points (U+F000…) are three bytes of UTF-8.
  char utf8[4] = {static_cast<char>(0xE0 | (codePoint >> 12)), static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (codePoint & 0x3F)), 0};
  ImVec2 extent = font->CalcTextSizeA(pixels, 1e9f, 0.0f, utf8);
  ImVec2 at(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f);
  outlinedText(draw, font, pixels, at, toImColor(colour, alpha), toImColor(style_.palette.inkEdge, alpha),
               px(style_.outline.caption), utf8, nullptr);
}

ImFont* GamePen::captionFont(float pixels) const {
  ImFont* f = pixels >= fonts_.largeFrom && fonts_.titleLarge ? fonts_.titleLarge : fonts_.title;
  return f ? f : ImGui::GetFont();
}

float GamePen::captionWidth(const std::string& text, float pixels) const {
  return captionFont(pixels)->CalcTextSizeA(pixels, 1e9f, 0.0f, text.c_str()).x + 2.0f * px(style_.outline.caption);
}

bool GamePen::caption(ImDrawList* draw, const std::string& text, const Vec2& lo, const Vec2& hi, float pixels,
                      const Color& colour, float alpha, float align) const {
  // The outline takes the same room at every size: only the letters shrink to fit.
  float edge = px(style_.outline.caption);
  float room = hi.x - lo.x - 2.0f * edge;
  // captionWidth() includes the outline on both sides; it is taken off again because the outline
  // does not shrink with the letters.
  auto letters = [&](float size) { return captionWidth(text, size) - 2.0f * edge; };
  float smallest = px(style_.type.smallest);
  float size = pixels;
  // Width is taken to grow in step with size: 40 pixel type that is 200 wide in a room of 100
  // becomes 19.8, the 0.99 leaving a little slack. The result is measured again below, because the
  // smallest size may still be too wide and the new size may select the other rasterisation.
  if (float width = letters(size); width > room && width > 0.0f) size = std::max(smallest, size * room / width * 0.99f);
  bool fits = letters(size) <= room + 0.5f;
  ImFont* font = captionFont(size);
  ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, text.c_str());
  if (draw) {
    // The free space is shared out by align: box 200, edge 2 and letters 96 leave 100, so a
    // centred caption starts 52 in. When the letters are too wide that space is negative, and the
    // max keeps their start inside the box, so the cut falls on the end.
    ImVec2 at(std::max(lo.x + 1.0f, lo.x + edge + (hi.x - lo.x - 2.0f * edge - extent.x) * align),
              (lo.y + hi.y - extent.y) * 0.5f);
    bool cut = !fits;  // a cut is a draw call of its own: only a caption too long is cut
    if (cut) draw->PushClipRect(im(lo), im(hi), true);
    outlinedText(draw, font, size, at, toImColor(colour, alpha), toImColor(style_.palette.inkEdge, alpha),
                 isLight(colour) ? px(style_.outline.caption) : 0.0f, text.c_str(), text.c_str() + text.size());
    if (cut) draw->PopClipRect();
  }
  return fits && extent.x <= hi.x - lo.x + 0.5f;
}

// Bold wins over size. Otherwise a run of at least 95% of the title size, scaled to window pixels
// like run.size, gets the title face, and smaller ones the body face.
ImFont* GamePen::fontFor(const TextRun& run) const {
  bool large = run.size >= fonts_.largeFrom;
  ImFont* f = nullptr;
  if (run.bold) f = large ? fonts_.boldLarge : fonts_.bold;
  else if (run.size >= style_.type.title * scale * 0.95f) f = large ? fonts_.titleLarge : fonts_.title;
  else f = large ? fonts_.bodyLarge : fonts_.body;
  return f ? f : ImGui::GetFont();
}

Vec2 GamePen::richText(ImDrawList* draw, const Vec2& origin, const std::vector<TextRun>& runs, float wrapWidth,
                       float alpha, float align) const {
  // Words are laid into lines first; each line then stands where the alignment puts it in the
  // wrap width (a left-aligned or unwrapped text needs no second look).
  struct Word {
    const TextRun* run;
    ImFont* font;
    float size;
    const char *begin, *end;
    float x, y;
    size_t line;
  };
  std::vector<Word> words;
  std::vector<float> lineWidths{0.0f};
  float x = 0.0f, y = 0.0f, lineHeight = 0.0f, widest = 0.0f;
  auto newLine = [&] {
    // A line without words has no height of its own, so a blank line takes ImGui's current font
    // size.
    y += lineHeight > 0.0f ? lineHeight : ImGui::GetFontSize();
    x = 0.0f;
    lineHeight = 0.0f;
    lineWidths.push_back(0.0f);
  };
  for (const TextRun& run : runs) {
    float size = std::clamp(run.size, 6.0f, kLargestText);
    ImFont* font = fontFor(run);
    const std::string& s = run.text;
    size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '\n') {
        newLine();
        ++i;
        continue;
      }
      // One word with the spaces after it.
      size_t end = i;
      while (end < s.size() && s[end] != ' ' && s[end] != '\n') ++end;
      while (end < s.size() && s[end] == ' ') ++end;
      const char* begin = s.data() + i;
      const char* stop = s.data() + end;
      ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, begin, stop);
      // Only a line that already holds something is broken: at a wrap of 100, a word 140 wide at x
      // = 0 stays there and sticks out, instead of leaving an empty line above it.
      if (wrapWidth > 0.0f && x > 0.0f && x + extent.x > wrapWidth) newLine();
      words.push_back({&run, font, size, begin, stop, x, y, lineWidths.size() - 1});
      x += extent.x;
      // A line's trailing spaces take no room when it is placed.
      const char* ink = stop;
      while (ink > begin && ink[-1] == ' ') --ink;
      lineWidths.back() = x - extent.x + font->CalcTextSizeA(size, 1e9f, 0.0f, begin, ink).x;
      widest = std::max(widest, x);
      lineHeight = std::max(lineHeight, size * 1.2f);
      i = end;
    }
  }
  if (draw) {
    float edgeWidth = std::max(1.0f, px(style_.outline.caption) * 0.6f);
    unsigned edge = toImColor(style_.palette.inkEdge, alpha);
    for (const Word& w : words) {
      float shift = wrapWidth > 0.0f ? std::max(0.0f, wrapWidth - lineWidths[w.line]) * align : 0.0f;
      // The edge colour ignores the run's own alpha, so under a faint run the ring would show
      // through the letters.
      bool outline = isLight(w.run->color) && w.run->color.a > 0.5f;
      outlinedText(draw, w.font, w.size, ImVec2(origin.x + shift + w.x, origin.y + w.y), toImColor(w.run->color, alpha),
                   edge, outline ? edgeWidth : 0.0f, w.begin, w.end);
    }
  }
  // A final newline adds no extra line: "A\n" at size 20 is 24 high. Empty text gives zero for
  // both.
  return Vec2(widest, y + (lineHeight > 0.0f ? lineHeight : 0.0f));
}

}  // namespace tarrow::render

#pragma once
// The game's drawing vocabulary over an ImGui draw list, all from the style file: cards and
// buttons with soft shadows and thick outlines, outlined captions that shrink to fit, pictures
// fitted into their boxes, icon-font symbols and wrapped rich text. Sizes of the style are
// pixels at 720 lines; `scale` turns them into pixels of the window now.
#include <string>
#include <vector>

#include "platform/engine/Maths.h"
#include "platform/render/RichText.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/UiStyle.h"

struct ImDrawList;
struct ImFont;

namespace tarrow::render {

/// The faces, each rasterised small and large; a face left empty falls back to ImGui's own.
struct InterfaceFonts {
  ImFont* title = nullptr;  ///< bold rounded: captions and headings
  ImFont* titleLarge = nullptr;
  ImFont* body = nullptr;  ///< plain reading text
  ImFont* bodyLarge = nullptr;
  ImFont* bold = nullptr;
  ImFont* boldLarge = nullptr;
  ImFont* icons = nullptr;
  ImFont* iconsLarge = nullptr;
  float largeFrom = 26.0f;  ///< pixels: from here the large rasterisation is used
};

class GamePen {
 public:
  GamePen(const UiStyle& style, const InterfaceFonts& fonts, const SpriteAtlas& sprites)
      : style_(style), fonts_(fonts), sprites_(sprites) {}

  float scale = 1.0f;  ///< style units → window pixels

  float px(float styleUnits) const { return styleUnits * scale; }
  const UiStyle& style() const { return style_; }

  void shadow(ImDrawList* draw, const Vec2& lo, const Vec2& hi, float radius, float alpha) const;
  /// A rounded panel: shadow, fill, thick outline.
  void card(ImDrawList* draw, const Vec2& lo, const Vec2& hi, const Color& fill, float alpha) const;
  /// A pressable body: shadow, fill with a lighter top, outline; pushed down while pressed.
  void button(ImDrawList* draw, const Vec2& lo, const Vec2& hi, const Color& fill, bool pressed, bool live,
              float alpha) const;
  /// The sprite's art fitted into the box (aspect kept, centred), cut to `fill` from the left;
  /// false when there is no art by that name.
  bool sprite(ImDrawList* draw, const std::string& name, const Vec2& lo, const Vec2& hi, const Color& tint,
              float alpha, float fill = 1.0f) const;
  bool hasArt(const std::string& name) const { return sprites_.find(name) != nullptr; }
  void symbol(ImDrawList* draw, unsigned codePoint, const Vec2& centre, float pixels, const Color& colour,
              float alpha) const;

  /// One line in the bold rounded face, in the middle of the box's height and `align` across
  /// it (0 left, 0.5 centred, 1 right), outlined; shrunk down to the smallest type size to fit
  /// the box's width. Returns false when even that does not fit.
  bool caption(ImDrawList* draw, const std::string& text, const Vec2& lo, const Vec2& hi, float pixels,
               const Color& colour, float alpha, float align = 0.5f) const;
  /// The width a caption takes at a size.
  float captionWidth(const std::string& text, float pixels) const;

  ImFont* fontFor(const TextRun& run) const;
  /// Lays rich text out from `origin` (window pixels, top-left), wrapping words at the width
  /// (0: no wrap), and draws it when `draw` is given, light colours outlined; returns its size.
  /// `align` places each line in the wrap width: 0 left, 0.5 centred, 1 right.
  Vec2 richText(ImDrawList* draw, const Vec2& origin, const std::vector<TextRun>& runs, float wrapWidth,
                float alpha, float align = 0.0f) const;

 private:
  ImFont* captionFont(float pixels) const;

  const UiStyle& style_;
  const InterfaceFonts& fonts_;
  const SpriteAtlas& sprites_;
};

/// ImGui's packed colour of ours.
unsigned toImColor(const Color& c, float alpha = 1.0f);
Color mix(const Color& a, const Color& b, float t);

}  // namespace tarrow::render

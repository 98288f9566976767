#pragma once
// The look of every screen, written down once in a style file (assets/ui/style.json) and read
// once by the painter: faces, palette, one accent per screen, type sizes, spacing, corner
// radii, outline widths, shadows (sizes in pixels on a 1280x720 screen) and the symbols that stand in for a button without caption.
// A file that cannot be read, or an entry that is missing or of the wrong kind, is a load
// error naming the file and the entry; nothing of a broken file is used.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Palette.h"

namespace tarrow::render {

struct UiStyle {
  struct Fonts {
    std::string title, body, bodyBold, icons;  ///< TTF files
  } fonts;
  /// Every named colour of the file, the screens' panels among them.
  tarrow::Palette named;
  /// The entries the painter draws its own parts in.
  struct Colours {
    Color card, cardEdge, ink, inkEdge, button, buttonEdge, disabled, shadow, field, fieldInk, track, good, off,
        knob, dim;
  } palette;
  /// By the name of a screen's top object ("Loja"); "default" for the others.
  std::map<std::string, Color> accents;
  struct Type {
    float caption, title, body, smallest;  ///< canvas units at a scale factor of 1
  } type;
  struct Spacing {
    float padding, gap, cardWidth;  ///< canvas units
  } spacing;
  struct Radius {
    float button, card, field;  ///< canvas units
  } radius;
  struct Outline {
    float button, card, field, caption;  ///< canvas units
  } outline;
  struct Shadow {
    float offset, spread;  ///< canvas units
  } shadow;
  struct Buttons {
    float minHeight;  ///< canvas units: a thumb's size
    float iconScale;  ///< of the button's height
  } button;
  struct Counter {
    float seconds;  ///< a changed number counts to its new value in this time
  } counter;
  /// Part of an object's name (lower case) → an icon-font code point; "any" for the rest.
  std::vector<std::pair<std::string, unsigned>> symbols;

  Color accent(const std::string& screen) const;
  /// The symbol a button with neither caption nor picture shows, from its object's name
  /// (0 when nothing matches and `orAny` is false).
  unsigned symbolFor(const std::string& objectName, bool orAny = true) const;
};

struct UiStyleResult {
  UiStyle style;
  std::string error;  ///< empty on success: "FILE: entry …: what is wrong"
};

UiStyleResult loadUiStyle(const std::filesystem::path& file);

}  // namespace tarrow::render

#pragma once
// Rich-text markup of Text widgets turned into runs the renderer draws: "<color=NAME>" or
// "<color=#RRGGBB[AA]>", "<size=N>", "<b>", "<i>" and their closing tags nest; a closing tag
// ends the innermost open tag of its kind. Anything else, a malformed tag included, is text.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"

namespace tarrow::render {

struct TextRun {
  std::string text;
  Color color;
  float size = 14.0f;  ///< font size in pixels
  bool bold = false;
  bool italic = false;
};

/// Runs in reading order; neighbouring runs differ in at least one style.
std::vector<TextRun> parseRichText(std::string_view text, const Color& baseColor, float baseSize);

/// A colour by its markup name ("red", "cyan", …) or "#RRGGBB" / "#RRGGBBAA"; false if unknown.
bool parseMarkupColor(std::string_view value, Color& out);

}  // namespace tarrow::render

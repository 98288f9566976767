/*
 * Cuts marked-up text into styled runs in one pass from left to right. A tag that applies changes
 * a list of open tags, and the current style is rebuilt from the base style and that list, so
 * closing a tag brings back what lay beneath it. Plain text is held as a range and emitted once
 * the next applied tag or the end is reached. A rejected tag stays inside that range and so is
 * printed.
 */
#include "platform/render/RichText.h"

#include "platform/ui/Palette.h"

#include <cctype>
#include <charconv>

namespace tarrow::render {

namespace {

struct NamedColor {
  const char* name;
  Color color;
};

// The names the markup knows, as the game's texts use them.
constexpr NamedColor kNamedColors[] = {
    {"black", {0, 0, 0, 1}},          {"blue", {0, 0, 1, 1}},
    {"brown", {0.65f, 0.16f, 0.16f, 1}}, {"cyan", {0, 1, 1, 1}},
    {"darkblue", {0, 0, 0.63f, 1}},   {"green", {0, 0.5f, 0, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},  {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"lightblue", {0.68f, 0.85f, 0.9f, 1}}, {"lime", {0, 1, 0, 1}},
    {"magenta", {1, 0, 1, 1}},        {"maroon", {0.5f, 0, 0, 1}},
    {"navy", {0, 0, 0.5f, 1}},        {"olive", {0.5f, 0.5f, 0, 1}},
    {"orange", {1, 0.65f, 0, 1}},     {"purple", {0.5f, 0, 0.5f, 1}},
    {"red", {1, 0, 0, 1}},            {"silver", {0.75f, 0.75f, 0.75f, 1}},
    {"teal", {0, 0.5f, 0.5f, 1}},     {"white", {1, 1, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
};

// Strips one pair of matching quotes. The length test keeps a lone quote from counting as both
// ends.
std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

enum class Kind { Color, Size, Bold, Italic };

struct Open {
  Kind kind;
  Color color;
  float size;
};

}  // namespace

// Names match in any letter case; a value starting with # is left to parseHexColor. On failure out
// keeps its old value.
bool parseMarkupColor(std::string_view value, Color& out) {
  value = unquote(value);
  if (!value.empty() && value.front() == '#') {
    auto c = parseHexColor(value);
    if (c) out = *c;
    return c.has_value();
  }
  std::string lower;
  for (char ch : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const auto& named : kNamedColors)
    if (lower == named.name) {
      out = named.color;
      return true;
    }
  return false;
}

std::vector<TextRun> parseRichText(std::string_view text, const Color& baseColor, float baseSize) {
  std::vector<TextRun> runs;
  std::vector<Open> open;
  TextRun style{{}, baseColor, baseSize, false, false};

  // Later entries overwrite earlier ones, so the innermost tag wins: with sizes 20 and then 30
  // open the text is 30, and removing the second gives 20 again.
  auto restyle = [&] {
    style.color = baseColor;
    style.size = baseSize;
    style.bold = style.italic = false;
    for (const Open& o : open) {
      if (o.kind == Kind::Color) style.color = o.color;
      if (o.kind == Kind::Size) style.size = o.size;
      if (o.kind == Kind::Bold) style.bold = true;
      if (o.kind == Kind::Italic) style.italic = true;
    }
  };
  // Text split by a tag pair that encloses nothing ends up with equal styles on both sides, so it
  // is joined into one run here.
  auto emit = [&](std::string_view piece) {
    if (piece.empty()) return;
    TextRun* last = runs.empty() ? nullptr : &runs.back();
    if (last && last->color == style.color && last->size == style.size && last->bold == style.bold &&
        last->italic == style.italic) {
      last->text += piece;
      return;
    }
    runs.push_back(style);
    runs.back().text = std::string(piece);
  };
  // A tag that applies changes the style and returns true; otherwise it is printed.
  auto applyTag = [&](std::string_view tag) {
    bool closing = !tag.empty() && tag.front() == '/';
    if (closing) tag.remove_prefix(1);
    size_t eq = tag.find('=');
    std::string_view name = tag.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : tag.substr(eq + 1);
    Kind kind;
    if (name == "color") kind = Kind::Color;
    else if (name == "size") kind = Kind::Size;
    else if (name == "b") kind = Kind::Bold;
    else if (name == "i") kind = Kind::Italic;
    else return name == "u" || name == "s" || name == "material";  // kept out of the text, not drawn
    if (closing) {
      if (eq != std::string_view::npos) return false;
      // Searches from the newest entry back. Tags may close out of order: after bold then italic,
      // a closing bold removes the first entry and italic stays on.
      for (size_t i = open.size(); i-- > 0;)
        if (open[i].kind == kind) {
          open.erase(open.begin() + static_cast<long>(i));
          restyle();
          return true;
        }
      return true;  // a stray closing tag is swallowed, as the text widget does
    }
    Open o{kind, style.color, style.size};
    if (kind == Kind::Color && !parseMarkupColor(value, o.color)) return false;
    if (kind == Kind::Size) {
      value = unquote(value);
      float size = 0.0f;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
      // The whole value must be a number: 20px stops at the p and is rejected, as are an empty
      // value and zero.
      if (ec != std::errc() || end != value.data() + value.size() || size <= 0.0f) return false;
      o.size = size;
    }
    if ((kind == Kind::Bold || kind == Kind::Italic) && eq != std::string_view::npos) return false;
    open.push_back(o);
    restyle();
    return true;
  };

  size_t plainStart = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    size_t close = text.find('>', i);
    if (close == std::string_view::npos) break;
    std::string_view before = text.substr(plainStart, i - plainStart);
    TextRun saved = style;
    // Emit with the style in force before the tag.
    if (applyTag(text.substr(i + 1, close - i - 1))) {
      // applyTag has already moved on to the new style, so the old one is put back while the text
      // before the tag is emitted.
      TextRun after = style;
      style = saved;
      emit(before);
      style = after;
      plainStart = i = close + 1;
    } else {
      // Steps past the opening bracket alone, so a real tag that begins inside the rejected
      // stretch is still found.
      ++i;
    }
  }
  emit(text.substr(plainStart));
  return runs;
}

}  // namespace tarrow::render

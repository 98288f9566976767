/*
 * Loads the interface style from a JSON file and answers two lookups on it, a screen's accent and
 * a button's symbol. loadUiStyle parses the file and pulls the entries through a StyleReader,
 * which stops taking values at the first fault, so the long run of reads needs no check after each
 * one. The error is looked at once, at the end, and a result with an error may hold a half-filled
 * style: callers must test `error` before they use it.
 */
#include "platform/render/UiStyle.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/ui/Palette.h"

namespace tarrow::render {

namespace {

using nlohmann::json;

// Reads entries of one file; the first fault is kept with the entry's path.
class StyleReader {
 public:
  // Keeps a reference, so the JSON document must outlive the reader.
  explicit StyleReader(const json& root) : root_(root) {}
  const std::string& error() const { return error_; }

  // Null means a fault, either this one or an earlier one; callers then leave their output
  // untouched.
  const json* entry(const std::string& group, const std::string& name) {
    if (!error_.empty()) return nullptr;
    auto g = root_.find(group);
    if (g == root_.end() || !g->is_object()) return fail(group, "is missing or not an object");
    auto e = g->find(name);
    if (e == g->end()) return fail(group + "." + name, "is missing");
    return &*e;
  }
  // Zero is accepted, negative numbers are not.
  void number(const std::string& group, const std::string& name, float& out) {
    const json* e = entry(group, name);
    if (!e) return;
    if (!e->is_number() || e->get<double>() < 0) return void(fail(group + "." + name, "must be a number >= 0"));
    out = e->get<float>();
  }
  void text(const std::string& group, const std::string& name, std::string& out) {
    const json* e = entry(group, name);
    if (!e) return;
    if (!e->is_string() || e->get<std::string>().empty()) return void(fail(group + "." + name, "must be a text"));
    out = e->get<std::string>();
  }
  void colourOf(const json& value, const std::string& where, Color& out) {
    if (!error_.empty()) return;
    auto c = value.is_string() ? parseHexColor(value.get<std::string>()) : std::nullopt;
    if (c) out = *c;
    else fail(where, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  }
  /// A palette entry the painter needs, from the palette the screens share.
  void colour(const Palette& palette, const std::string& name, Color& out) {
    if (!error_.empty()) return;
    if (const Color* c = palette.find(name)) out = *c;
    else fail("palette." + name, "is missing");
  }
  void palette(Palette& out) {
    if (!error_.empty()) return;
    auto g = root_.find("palette");
    std::string fault = g == root_.end() ? "entry \"palette\" is missing or not an object" : out.read(*g);
    if (!fault.empty()) error_ = fault;
  }
  const json* group(const std::string& name) {
    if (!error_.empty()) return nullptr;
    auto g = root_.find(name);
    if (g == root_.end() || !g->is_object() || g->empty()) return fail(name, "is missing or empty");
    return &*g;
  }
  // Keeps the first message only. It returns null so that the lookups can report and leave in one
  // statement.
  const json* fail(const std::string& where, const std::string& what) {
    if (error_.empty()) error_ = "entry \"" + where + "\" " + what;
    return nullptr;
  }

 private:
  const json& root_;
  std::string error_;
};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// Falls back in steps: the screen's own accent, the "default" one, then the palette's button
// colour.
Color UiStyle::accent(const std::string& screen) const {
  auto it = accents.find(screen);
  if (it == accents.end()) it = accents.find("default");
  return it == accents.end() ? palette.button : it->second;
}

// Every part is tried, whatever its order in the list, and of two equally long matches the first
// stays. With the parts "on" and "confirm", "Btn_Confirm" is lowered to "btn_confirm", matches
// both, and takes the symbol of "confirm" (7 letters against 2). "any" is never searched for in
// the name. Zero can mean "none" because loaded codes start at 0xE000.
unsigned UiStyle::symbolFor(const std::string& objectName, bool orAny) const {
  std::string name = lower(objectName);
  // The longest part found wins, so "btn_confirm" is a tick, not whatever "on" would be.
  unsigned found = 0, fallback = 0;
  size_t longest = 0;
  for (const auto& [part, code] : symbols) {
    if (part == "any") fallback = code;
    else if (part.size() > longest && name.find(part) != std::string::npos) {
      found = code;
      longest = part.size();
    }
  }
  return found ? found : orAny ? fallback : 0;
}

UiStyleResult loadUiStyle(const std::filesystem::path& file) {
  UiStyleResult result;
  auto failed = [&](const std::string& what) {
    result.error = fmt::format("{}: {}", file.string(), what);
    return result;
  };
  std::ifstream in(file);
  if (!in) return failed("cannot be read");
  std::stringstream body;
  body << in.rdbuf();
  // Exceptions are turned off here: broken JSON comes back as a discarded value, which the next
  // line tests.
  json root = json::parse(body.str(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) return failed("is not a JSON object");

  StyleReader r(root);
  UiStyle& s = result.style;
  r.text("fonts", "title", s.fonts.title);
  r.text("fonts", "body", s.fonts.body);
  r.text("fonts", "bodyBold", s.fonts.bodyBold);
  r.text("fonts", "icons", s.fonts.icons);
  // The shared palette has to be read before the painter's colours, which are looked up in it by
  // name.
  r.palette(s.named);
  auto& p = s.palette;
  for (auto [name, out] : {std::pair{"card", &p.card}, {"cardEdge", &p.cardEdge}, {"ink", &p.ink},
                           {"inkEdge", &p.inkEdge}, {"button", &p.button}, {"buttonEdge", &p.buttonEdge},
                           {"disabled", &p.disabled}, {"shadow", &p.shadow}, {"field", &p.field},
                           {"fieldInk", &p.fieldInk}, {"track", &p.track}, {"good", &p.good}, {"off", &p.off},
                           {"knob", &p.knob}, {"dim", &p.dim}})
    r.colour(s.named, name, *out);
  if (const json* accents = r.group("accents")) {
    for (auto& [screen, value] : accents->items()) r.colourOf(value, "accents." + screen, s.accents[screen]);
    // UiStyle::accent relies on this entry for screens that are not listed, and the wheel takes
    // its piece colours from this map, so it must not be empty.
    if (!s.accents.count("default")) r.fail("accents.default", "is missing");
  }
  r.number("type", "caption", s.type.caption);
  r.number("type", "title", s.type.title);
  r.number("type", "body", s.type.body);
  r.number("type", "smallest", s.type.smallest);
  r.number("spacing", "padding", s.spacing.padding);
  r.number("spacing", "gap", s.spacing.gap);
  r.number("spacing", "cardWidth", s.spacing.cardWidth);
  r.number("radius", "button", s.radius.button);
  r.number("radius", "card", s.radius.card);
  r.number("radius", "field", s.radius.field);
  r.number("outline", "button", s.outline.button);
  r.number("outline", "card", s.outline.card);
  r.number("outline", "field", s.outline.field);
  r.number("outline", "caption", s.outline.caption);
  r.number("shadow", "offset", s.shadow.offset);
  r.number("shadow", "spread", s.shadow.spread);
  r.number("button", "minHeight", s.button.minHeight);
  r.number("button", "iconScale", s.button.iconScale);
  r.number("counter", "seconds", s.counter.seconds);
  if (const json* symbols = r.group("symbols")) {
    for (auto& [part, value] : symbols->items()) {
      unsigned code = 0;
      std::string hex = value.is_string() ? value.get<std::string>() : "";
      size_t used = 0;
      // stoul throws on text that does not start with a hex number, and stops quietly at the first
      // foreign letter. Comparing `used` with the length catches the second case: "f00dz" reads 4
      // of 5 letters and is refused. The range is Unicode's private use area, where icon fonts
      // keep their glyphs.
      try {
        code = static_cast<unsigned>(std::stoul(hex, &used, 16));
      } catch (...) {
        used = 0;
      }
      if (hex.empty() || used != hex.size() || code < 0xE000 || code > 0xF8FF) {
        r.fail("symbols." + part, "must be an icon-font code point in hex (\"f00d\")");
        break;
      }
      // Stored in lower case because symbolFor compares with a lowered name.
      s.symbols.emplace_back(lower(part), code);
    }
  }
  if (!r.error().empty()) return failed(r.error());
  return result;
}

}  // namespace tarrow::render

#pragma once
// Draws a mesh ("Cube", "Sphere", "Capsule", "Character", or empty: the shape of the object's
// collider) with a material: colours, a surface pattern, glow, gloss and see-through, plus the
// float parameters the game animates (dissolve, glow).
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/ui/Color.h"

namespace tarrow {

/// A pattern painted over a surface in the material's second colour, in tiles of
/// `patternSize` world units laid out on the object's own axes (so it moves with the object).
enum class Pattern {
  Solid,    ///< the first colour only
  Checker,  ///< squares of both colours
  Stripes,  ///< diagonal bands (warnings, hazards)
  Arrows,   ///< chevrons pointing along the object's +Z (the way to go)
  Dots,     ///< round spots (pads, bumpers)
  Grid,     ///< thin lines on the first colour (tiles, panels)
};

/// The pattern's name in course files ("solid", "checker", …), and back; nothing for a name
/// that is not one.
std::string_view patternName(Pattern pattern);
std::optional<Pattern> patternNamed(std::string_view name);
/// Every name patternNamed() takes, comma-separated, for error messages.
std::string patternNames();

struct Material {
  std::string name;
  Color color = Color::white();  ///< the colour the desktop view draws the object in; alpha < 1 is see-through
  Pattern pattern = Pattern::Solid;
  Color patternColor{0.1f, 0.1f, 0.12f, 1.0f};  ///< the pattern's second colour
  float patternSize = 1.0f;  ///< world units per tile (per band, per arrow)
  float emission = 0.0f;     ///< 0 lit by the sun only … 1 glows in its own colour (lava, lamps)
  float shininess = 0.0f;    ///< 0 matte … 1 glossy highlight (ice, glass, metal)
  std::map<std::string, float> floats;

  void setFloat(const std::string& key, float v) { floats[key] = v; }
  float getFloat(const std::string& key) const {
    auto it = floats.find(key);
    return it == floats.end() ? 0.0f : it->second;
  }
};

class Renderer : public Component {
 public:
  Material& material() { return material_; }
  const Material& material() const { return material_; }
  const std::string& mesh() const { return mesh_; }
  void setMesh(std::string mesh) { mesh_ = std::move(mesh); }
  /// A part of a character that follows one of its posed parts ("body", "head", "hand"): the
  /// view moves it with the nearest "Character" mesh above it as that character animates.
  const std::string& attachTo() const { return attach_; }
  void setAttachTo(std::string part) { attach_ = std::move(part); }

 private:
  Material material_;
  std::string mesh_;
  std::string attach_;
};

}  // namespace tarrow

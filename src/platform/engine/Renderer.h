#pragma once
// Draws a mesh ("Cube", "Sphere", "Capsule", or empty: the shape of the object's collider)
// with a material: a colour and float parameters the game animates (dissolve, glow).
#include <map>
#include <string>

#include "platform/engine/Component.h"
#include "platform/ui/Color.h"

namespace tarrow {

struct Material {
  std::string name;
  Color color = Color::white();  ///< the colour the desktop view draws the object in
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

 private:
  Material material_;
  std::string mesh_;
};

}  // namespace tarrow

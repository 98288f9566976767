#pragma once
// The shared look of every course: materials by name (assets/materials.json), so "lava" or
// "ice" reads the same on every course. A renderer entry of a scene file that names a
// palette material starts from its look; the entry's own fields then change what they name.
// Read once per App at the first use; a fault is logged with the file and the entry.
#include <filesystem>
#include <map>
#include <string>

#include "platform/engine/Renderer.h"

namespace tarrow {

class App;

class MaterialPalette {
 public:
  explicit MaterialPalette(App& app);
  /// The palette material of that name, or nullptr.
  const Material* find(const std::string& name) const;
  const std::map<std::string, Material>& all() const { return materials_; }
  /// Empty when the file was read whole, else the first fault.
  const std::string& error() const { return error_; }

  static std::filesystem::path file(const App& app);

 private:
  std::map<std::string, Material> materials_;
  std::string error_;
};

}  // namespace tarrow

#pragma once
// Named factories that build an object tree: roster rows, pop-ups, effects, the networked
// player. The room service creates networked objects through the same names.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarrow {

class App;
class GameObject;

/// Builds the tree under a new root it creates (with app.createObject) and returns the root.
using PrefabFactory = std::function<GameObject*(App&)>;

class Prefabs {
 public:
  void add(const std::string& name, PrefabFactory factory) { factories_[name] = std::move(factory); }
  bool has(const std::string& name) const { return factories_.count(name) > 0; }
  const PrefabFactory* find(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : &it->second;
  }
  /// Every registered name, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (auto& [name, factory] : factories_) all.push_back(name);
    return all;
  }

 private:
  std::map<std::string, PrefabFactory> factories_;
};

}  // namespace tarrow

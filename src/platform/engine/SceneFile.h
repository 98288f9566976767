#pragma once
// Scenes as data: a JSON file lists objects (name, tag, active flag, parent, local position,
// rotation in Euler degrees, scale, collider, renderer) and their components by registered
// type name, each with its settings filled by field name ("enabled": false starts one
// switched off). An unknown type, field or reference, or a value of the wrong kind, fails
// the whole load with a message naming the file and the entry; nothing of a failed load
// stays in the scene. A "prefabs" section holds object templates by name; each is checked
// at load and becomes a factory of the App's prefabs (references resolve inside it).
//
// Screens are scene files too. A widget's "rect" gives its RectTransform on the canvas
// ("anchor" or "anchorMin"/"anchorMax", "pivot", "size", "position", canvas units, y up);
// "caption" is its Text (the words on a button or label) and "icon" its Image sprite; the
// Canvas component carries the reference resolution the layout is written for. Children are
// drawn in the order the file lists them (later ones on top). An entry { "include":
// "screens/x.json" } in any list of objects puts that file's objects there (the path is
// relative to the assets folder), so a screen can be split into files or shared by scenes.
//
//   { "name": "btn_jogar", "rect": { "anchor": [1, 0], "pivot": [1, 0], "size": [260, 84],
//                                    "position": [-32, 32] },
//     "caption": "jogar", "icon": "icon_play", "components": [ { "type": "Button" } ] }
//
//   { "objects": [ { "name": "Floor", "position": [0, -0.5, 0],
//                    "collider": { "shape": "box", "size": [20, 1, 20] } },
//                  { "name": "GameController", "tag": "GameController",
//                    "components": [ { "type": "Scene_NetConfig", "playersInGame": "Canvas/Players" } ] } ],
//     "prefabs": { "Crate": { "name": "Crate", "collider": { "shape": "box" } } } }
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Maths.h"
#include "platform/engine/Object.h"
#include "platform/ui/Color.h"

namespace tarrow {

class App;
class SceneFileBuild;

/// Fills one component's fields from its file entry. Each call names a field; a key the
/// entry holds that no call names is an "unknown field" error, as is a value of another kind.
/// Object references are written as the name (or "Parent/Child" path) of an object of the
/// same file and are resolved once every object exists.
class FieldReader {
 public:
  FieldReader(const nlohmann::json& entry, SceneFileBuild& build, std::string where);

  void operator()(const char* key, bool& field);
  void operator()(const char* key, int& field);
  void operator()(const char* key, float& field);
  void operator()(const char* key, double& field);
  void operator()(const char* key, std::string& field);
  void operator()(const char* key, Vec2& field);
  void operator()(const char* key, Vec3& field);
  /// [r, g, b] or [r, g, b, a], each 0 to 1, or the name of a colour of the interface's
  /// palette (assets/ui/style.json).
  void operator()(const char* key, Color& field);
  void operator()(const char* key, std::vector<std::string>& field);
  void operator()(const char* key, std::vector<float>& field);
  /// A list of colours, each [r, g, b] or [r, g, b, a].
  void operator()(const char* key, std::vector<Color>& field);
  void operator()(const char* key, Ref<GameObject>& field);
  void operator()(const char* key, std::vector<Ref<GameObject>>& field);
  /// Enumerations travel as their integer value.
  template <class E>
    requires std::is_enum_v<E>
  void operator()(const char* key, E& field) {
    int v = static_cast<int>(field);
    (*this)(key, v);
    field = static_cast<E>(v);
  }
  /// A component found on the named object.
  template <class T>
    requires std::is_base_of_v<Component, T>
  void operator()(const char* key, Ref<T>& field) {
    reference(key, [&field](GameObject* o) {
      T* c = o->getComponent<T>();
      if (c) field = c;
      return c != nullptr;
    });
  }
  /// An enumeration written as one of the given names.
  template <class E>
  void choice(const char* key, E& field, std::initializer_list<std::pair<const char*, E>> names) {
    std::string written;
    if (!has(key)) {
      known(key);
      return;
    }
    (*this)(key, written);
    std::string allowed;
    for (auto& [name, value] : names) {
      if (written == name) {
        field = value;
        return;
      }
      allowed += (allowed.empty() ? "" : ", ") + std::string(name);
    }
    if (ok_) reject(key, "expected one of " + allowed);
  }
  /// A value handed to a setter when the key is present.
  template <class V, class F>
  void set(const char* key, F&& apply) {
    V value{};
    if (has(key)) {
      (*this)(key, value);
      if (ok_) apply(value);
    }
  }

  bool has(const char* key) const;
  /// Fails the load on a value of the right kind that is not allowed (a pattern name).
  void reject(const char* key, const std::string& why) { fail(key, why); }
  bool ok() const { return ok_; }
  /// A key read by other means, not to be reported as unknown.
  void known(const char* key);
  /// Called by the loader once every field has been visited.
  void finish();

 private:
  const nlohmann::json* take(const char* key);
  void fail(const std::string& key, const std::string& why);
  void reference(const char* key, std::function<bool(GameObject*)> bind);

  const nlohmann::json& entry_;
  SceneFileBuild& build_;
  std::string where_;
  std::vector<std::string> seen_;
  bool ok_ = true;
};

/// The component types a scene file may name, by type name (app.shared<ComponentTypes>()).
/// The engine's own kinds (animator, sounds, effects, widgets, networked view, countdown)
/// are there from the start; the game adds its components.
class ComponentTypes {
 public:
  using Maker = std::function<Component*(GameObject&, FieldReader&)>;

  explicit ComponentTypes(App& app);

  /// A default-constructed T whose fields the visitor fills.
  template <class T, class Fields>
  void add(const std::string& name, Fields fields) {
    makers_[name] = [fields](GameObject& o, FieldReader& r) -> Component* {
      T* c = o.addComponent<T>();
      fields(r, *c);
      return c;
    };
  }
  /// A T with no settings.
  template <class T>
  void add(const std::string& name) {
    add<T>(name, [](FieldReader&, T&) {});
  }
  const Maker* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Maker> makers_;
};

struct SceneFileResult {
  bool ok = false;
  std::string error;  ///< "courses/x.json: object 'Floor' component 'Foo': unknown type"
  std::vector<GameObject*> objects;  ///< top-level objects, in file order
  explicit operator bool() const { return ok; }
};

/// Builds the file's objects in the active scene and registers its prefab templates.
SceneFileResult loadSceneFile(App& app, const std::filesystem::path& file);
/// The same from text already read; `source` names it in messages.
SceneFileResult loadSceneText(App& app, const std::string& text, const std::string& source);

struct Material;

/// The look fields of a material entry ("color", "pattern", "patternColor", "patternSize",
/// "emission", "shininess"), as a renderer entry and the material palette write them.
void readMaterialFields(FieldReader& r, Material& m);
/// Reads a file holding one object of entries by name (a material palette, effect presets):
/// `read` fills each entry's fields; the first fault names the file and the entry. Empty on
/// success, else that fault.
std::string readNamedEntries(App& app, const std::filesystem::path& file,
                             const std::function<void(const std::string& name, FieldReader& r)>& read);

}  // namespace tarrow

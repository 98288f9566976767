#pragma once
// Scenes by name. A scene is built by a registered builder; loading one destroys the
// previous scene's objects (objects moved out of scenes and the App's records stay).
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tarrow {

class App;

using SceneBuilder = std::function<void(App&)>;

/// A background scene load: progress climbs to 0.9 while the scene is prepared, waits there
/// while activation is held, and reaches 1 (done) when the scene has been activated.
class SceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  const std::string& sceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  float progress_ = 0.0f;
  int framesPrepared_ = 0;
  bool done_ = false;
};

class SceneManager {
 public:
  static constexpr int kPrepareFrames = 3;  ///< frames a background load takes to reach 0.9

  explicit SceneManager(App& app) : app_(app) {}

  void add(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }
  bool has(const std::string& name) const { return builders_.count(name) > 0; }

  /// Replaces the active scene. From inside a frame it happens at the end of that frame.
  bool load(const std::string& name);
  std::shared_ptr<SceneLoad> loadAsync(const std::string& name);

  const std::string& activeName() const { return activeName_; }
  int activeId() const { return activeId_; }
  /// How many scene activations have happened (tests use it to see a reload).
  int loadsCompleted() const { return loadsCompleted_; }

  /// Engine side: advances background loads and performs a pending switch.
  void endOfFrame();

 private:
  /// By value: the name may belong to an object of the scene being torn down.
  void activate(std::string name);

  App& app_;
  std::map<std::string, SceneBuilder> builders_;
  std::string activeName_;
  int activeId_ = 0;
  int loadsCompleted_ = 0;
  std::string pending_;
  std::shared_ptr<SceneLoad> background_;
};

}  // namespace tarrow

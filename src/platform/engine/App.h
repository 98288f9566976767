#pragma once
// One device running the game: its settings store, clock, log, random generator, objects,
// scenes, prefabs and the shared records and services the game adds (profile, catalogue,
// web client, room client, advertising). Nothing is global: many Apps can run side by side.
#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Config.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TimerQueue.h"
#include "platform/engine/World.h"
#include "platform/store/SettingsStore.h"

namespace tarrow {

struct AppOptions {
  std::string device = "device";
  TimeMode time = TimeMode::Virtual;
  int framesPerSecond = 60;
  uint64_t seed = 1;
  std::filesystem::path settingsFile;  ///< empty: the store lives in memory only
  bool echoLog = false;                ///< mirror the log to standard error
  Config config = Config::defaults();
};

/// Points in the frame where services plug in (see App::step for the order).
enum class FramePhase { NetworkReceive, PhysicsStep, NetworkSend, Render, EndOfFrame };

class App {
 public:
  explicit App(AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const std::string& device() const { return device_; }
  Log& log() { return log_; }
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Random& random() { return random_; }
  SettingsStore& settings() { return settings_; }
  Config& config() { return config_; }
  SceneManager& scenes() { return scenes_; }
  Prefabs& prefabs() { return prefabs_; }
  World& world() { return world_; }
  RoutineScheduler& routines() { return routines_; }
  double time() const { return clock_.time(); }
  double deltaTime() const { return clock_.deltaTime(); }

  /// A record or service that lives as long as the App, made on first use with T(App&)
  /// when that constructor exists, else T().
  template <class T>
  T& shared();
  template <class T>
  T* findShared() const;
  /// Like shared(), but dropped when the next scene is activated (after its objects).
  template <class T>
  T& sceneShared();
  void clearSceneShared();

  // ---- objects
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  /// Instantiates a prefab by name (nullptr, logged, when unknown).
  GameObject* instantiate(const std::string& prefab, const Vec3& position = Vec3(0.0f),
                          const Quat& rotation = maths::identity(), GameObject* parent = nullptr);
  void destroy(GameObject* object, double delaySeconds = 0.0);
  void destroy(Component* component) { world_.destroy(component); }
  void destroyImmediate(GameObject* object) { world_.destroyImmediate(object); }
  /// Keeps the object (and its children) through scene loads.
  void dontDestroyOnLoad(GameObject* object) { world_.moveToScene(object, kSceneless); }
  GameObject* find(std::string_view pathOrName) const { return world_.find(pathOrName); }
  GameObject* findWithTag(std::string_view tag) const { return world_.findWithTag(tag); }
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const { return world_.findAllWithTag(tag); }
  template <class T>
  T* findObjectOfType() const { return world_.findObjectOfType<T>(); }
  template <class T>
  /// With includeInactive also disabled components and those on inactive objects.
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const { return world_.findObjectsOfType<T>(includeInactive); }

  /// Holds Awake/OnEnable of new components until it goes out of scope.
  class Batch {
   public:
    explicit Batch(World& w) : w_(&w) { w_->beginBatch(); }
    Batch(Batch&& o) noexcept : w_(std::exchange(o.w_, nullptr)) {}
    ~Batch() { if (w_) w_->endBatch(); }
   private:
    World* w_;
  };
  Batch batch() { return Batch(world_); }

  // ---- the loop
  /// One frame: network receive → fixed steps (FixedUpdate, physics) → Start/Update →
  /// timers and routines → LateUpdate → network send → render → end of frame.
  void step();
  void runFrames(int frames);
  void runFor(double seconds);
  /// Steps until the condition holds or the game time limit passes; true if it held.
  bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);
  bool inFrame() const { return inFrame_; }
  int addHook(FramePhase phase, std::function<void()> fn);
  void removeHook(int id);

  Event<const std::string&> sceneLoaded;     ///< after a scene has been built
  Event<const std::string&> sceneUnloading;  ///< before a scene's objects go

  // ---- device requests the game makes (recorded for tests and the desktop shell)
  /// The engine's quality levels, lowest first; a settings drop-down lists them in order.
  static const std::vector<std::string>& qualityLevelNames();
  int qualityLevel() const { return qualityLevel_; }
  /// Out-of-range levels are taken as the nearest one.
  void setQualityLevel(int level);
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps);
  void openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  void setFocus(bool focused) { world_.broadcastFocus(focused); }
  /// Whether the device has a network connection (tests switch it off).
  bool internetReachable() const { return reachable_; }
  void setInternetReachable(bool r) { reachable_ = r; }

 private:
  template <class T>
  static std::shared_ptr<void> make(App& app);
  void runHooks(FramePhase phase);

  std::string device_;
  Log log_;
  Config config_;
  Clock clock_;
  Random random_;
  SettingsStore settings_;
  using Slots = std::vector<std::pair<std::type_index, std::shared_ptr<void>>>;  // creation order
  template <class T>
  T& slot(Slots& slots);
  Slots shared_;
  Slots sceneShared_;
  TimerQueue timers_;
  RoutineScheduler routines_;
  World world_;
  Prefabs prefabs_;
  SceneManager scenes_;
  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
  };
  std::vector<Hook> hooks_;
  int nextHookId_ = 0;
  double fixedAccumulator_ = 0.0;
  bool inFrame_ = false;
  int qualityLevel_ = 2;
  int targetFrameRate_ = 60;
  std::vector<std::string> openedURLs_;
  bool quitRequested_ = false;
  bool reachable_ = true;
};

template <class T>
std::shared_ptr<void> App::make(App& app) {
  if constexpr (std::is_constructible_v<T, App&>) return std::make_shared<T>(app);
  else return std::make_shared<T>();
}

template <class T>
T& App::slot(Slots& slots) {
  for (auto& [type, ptr] : slots)
    if (type == typeid(T)) return *static_cast<T*>(ptr.get());
  auto ptr = make<T>(*this);
  slots.emplace_back(typeid(T), ptr);
  return *static_cast<T*>(ptr.get());
}

template <class T>
T& App::shared() {
  return slot<T>(shared_);
}

template <class T>
T* App::findShared() const {
  for (auto& [type, ptr] : shared_)
    if (type == typeid(T)) return static_cast<T*>(ptr.get());
  return nullptr;
}

template <class T>
T& App::sceneShared() {
  return slot<T>(sceneShared_);
}

}  // namespace tarrow

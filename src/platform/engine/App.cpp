/*
 * Owns the services of one running game and drives them frame by frame. The timers and routines
 * read time through pointers into the clock, so the clock must be declared before them and outlive
 * them. step() is the single path by which time advances; the run methods repeat it until a count,
 * a time or a condition is reached. Services join the frame through hooks, which run by phase in
 * the order they were added.
 */
#include "platform/engine/App.h"

#include <algorithm>
#include <cmath>

namespace tarrow {

App::App(AppOptions options)
    : device_(options.device),
      log_(options.device),
      config_(std::move(options.config)),
      clock_(options.time, options.framesPerSecond),
      random_(options.seed),
      settings_(options.settingsFile, log_),
      timers_(clock_.timePointer()),
      routines_(clock_.timePointer(), clock_.framePointer()),
      world_(*this, routines_, timers_),
      scenes_(*this) {
  log_.setEcho(options.echoLog);
  log_.setTimeSource(clock_.timePointer());
  routines_.onFailure = [this](const char* what) { log_.errorf("routine stopped by an error: {}", what); };
}

App::~App() {
  // Objects first (their OnDestroy may still use services), then scene and App records.
  world_.destroyAll();
  routines_.stopEverything();
  sceneShared_.clear();
  while (!shared_.empty()) shared_.pop_back();  // reverse creation order
  // Saved last, so settings written while objects and records are torn down are kept too.
  settings_.save();
}

// Newest first, so a record's destructor can still use the records made before it.
void App::clearSceneShared() {
  while (!sceneShared_.empty()) sceneShared_.pop_back();
}

GameObject* App::createObject(std::string name, GameObject* parent) {
  return world_.create(std::move(name), parent, scenes_.activeId());
}

GameObject* App::instantiate(const std::string& prefab, const Vec3& position, const Quat& rotation,
                             GameObject* parent) {
  const PrefabFactory* factory = prefabs_.find(prefab);
  if (!factory) {
    log_.errorf("prefab '{}' is not registered", prefab);
    return nullptr;
  }
  // Held until this function returns, so Awake and OnEnable of the new components run with the
  // parent and pose already set.
  auto b = batch();
  GameObject* root = (*factory)(*this);
  if (!root) return nullptr;
  if (parent) root->transform().setParent(parent, false);
  root->transform().setPosition(position);
  root->transform().setRotation(rotation);
  return root;
}

void App::destroy(GameObject* object, double delaySeconds) {
  if (!object) return;
  if (delaySeconds <= 0.0) {
    world_.destroy(object);
    return;
  }
  // The object may be gone before the delay ends; the reference then gives null and the timer does
  // nothing.
  Ref<GameObject> ref(object);
  timers_.schedule(nullptr, "destroy", delaySeconds, 0.0, [this, ref] {
    if (auto* o = ref.get()) world_.destroy(o);
  });
}

int App::addHook(FramePhase phase, std::function<void()> fn) {
  // Ids start at 1 and are not reused when a hook is removed.
  hooks_.push_back({++nextHookId_, phase, std::move(fn)});
  return nextHookId_;
}

void App::removeHook(int id) {
  std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void App::runHooks(FramePhase phase) {
  // Hooks may add or remove hooks: iterate over a snapshot of ids.
  std::vector<int> ids;
  for (auto& h : hooks_)
    if (h.phase == phase) ids.push_back(h.id);
  for (int id : ids) {
    // Looked up afresh each time, since an earlier hook may have removed this one or moved the
    // list's storage. A hook added meanwhile waits for the next run of its phase.
    auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; });
    if (it != hooks_.end()) {
      auto fn = it->fn;  // the hook may remove itself
      fn();
    }
  }
}

const std::vector<std::string>& App::qualityLevelNames() {
  // The interface language translates these words like any other text.
  static const std::vector<std::string> names{"baixo", "media", "alta"};
  return names;
}

void App::setQualityLevel(int level) {
  qualityLevel_ = std::clamp(level, 0, static_cast<int>(qualityLevelNames().size()) - 1);
}

void App::setTargetFrameRate(int fps) {
  targetFrameRate_ = fps;
  // In virtual mode the rate is only recorded, so the length of a simulated frame does not change.
  if (clock_.mode() == TimeMode::Real && fps > 0) clock_.setFramesPerSecond(fps);
}

void App::openURL(const std::string& url) {
  openedURLs_.push_back(url);
  log_.infof("open URL {}", url);
}

void App::step() {
  inFrame_ = true;
  double dt = clock_.beginFrame();
  runHooks(FramePhase::NetworkReceive);
  world_.runStarts();
  fixedAccumulator_ += dt;
  // Time short of a full step carries over: at 60 frames per second the first frame gathers 0.0167
  // and runs none, the second reaches 0.0333, runs one and keeps 0.0133. The small tolerance
  // accepts a sum that rounding left just under a step.
  while (fixedAccumulator_ + 1e-9 >= Clock::kFixedStep) {
    fixedAccumulator_ -= Clock::kFixedStep;
    world_.runFixedUpdate();
    runHooks(FramePhase::PhysicsStep);
  }
  // Repeated so components created during the fixed steps get their Start before the first Update.
  world_.runStarts();
  world_.runUpdate();
  timers_.runDue();
  routines_.resumeDue();
  world_.runLateUpdate();
  runHooks(FramePhase::NetworkSend);
  runHooks(FramePhase::Render);
  world_.flushDestroyed();
  runHooks(FramePhase::EndOfFrame);
  inFrame_ = false;
  scenes_.endOfFrame();
  settings_.flushIfDue(time());
}

void App::runFrames(int frames) {
  for (int i = 0; i < frames; ++i) step();
}

void App::runFor(double seconds) {
  double end = time() + seconds;
  // The tolerance stops rounding from adding a frame at the end.
  while (time() + 1e-9 < end) {
    step();
    if (clock_.mode() == TimeMode::Real) clock_.waitForNextFrame();
  }
}

bool App::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
  double end = time() + timeoutSeconds;
  // The condition is tested before the time limit, so one met by the last step still counts, and
  // one already true returns without stepping.
  while (!condition()) {
    if (time() >= end) return false;
    step();
    if (clock_.mode() == TimeMode::Real) clock_.waitForNextFrame();
  }
  return true;
}

}  // namespace tarrow

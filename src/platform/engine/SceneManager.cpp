/*
 * Switches the active scene at once, at the end of the current frame, or after a few frames of
 * background preparation. Both load and loadAsync check the name first, and endOfFrame carries out
 * what they recorded. Every switch goes through activate, which tears the old scene down before
 * the new builder runs.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>

#include "platform/engine/App.h"

namespace tarrow {

bool SceneManager::load(const std::string& name) {
  if (!has(name)) {
    app_.log().errorf("scene '{}' is not registered", name);
    return false;
  }
  if (app_.inFrame()) pending_ = name;
  else activate(name);
  return true;
}

std::shared_ptr<SceneLoad> SceneManager::loadAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoad>();
  op->name_ = name;
  if (!has(name)) {
    app_.log().errorf("scene '{}' is not registered", name);
    op->done_ = true;
    return op;
  }
  background_ = op;
  return op;
}

void SceneManager::endOfFrame() {
  if (background_) {
    auto op = background_;
    if (op->progress_ < 0.9f) {
      // With kPrepareFrames at 3, progress goes 0.3, 0.6, 0.9, so activation comes on the fourth
      // call at the earliest.
      ++op->framesPrepared_;
      op->progress_ = std::min(0.9f, 0.9f * op->framesPrepared_ / kPrepareFrames);
    } else if (op->allowSceneActivation) {
      background_.reset();
      // Drops a switch that load requested earlier; one requested during this activation still
      // runs below.
      pending_.clear();
      activate(op->name_);
      op->progress_ = 1.0f;
      op->done_ = true;
    }
  }
  if (!pending_.empty()) {
    std::string name = std::exchange(pending_, {});
    activate(name);
  }
}

void SceneManager::activate(std::string name) {
  int old = activeId_;
  app_.sceneUnloading.invoke(activeName_);
  app_.world().destroyScene(old);
  app_.clearSceneShared();
  activeId_ = old + 1;
  activeName_ = name;
  {
    auto batch = app_.batch();
    builders_.at(name)(app_);
  }
  ++loadsCompleted_;
  app_.log().infof("scene '{}' loaded", name);
  app_.sceneLoaded.invoke(name);
}

}  // namespace tarrow

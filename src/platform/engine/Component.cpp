/*
 * Forwards a component's requests to its owner: the object supplies transform, app and name, while
 * its world holds the hook lists, timers and routines, keyed by the component's own pointer. They
 * all go through owner_, which is set when the component is attached, so none of this may be used
 * in a constructor.
 */
#include "platform/engine/Component.h"

#include "platform/engine/App.h"
#include "platform/engine/World.h"

namespace tarrow {

Transform& Component::transform() const { return owner_->transform(); }
App& Component::app() const { return owner_->app(); }
const std::string& Component::name() const { return owner_->name(); }

void Component::FixedUpdate() { owner_->world().dropHook(this, World::kFixedUpdateHook); }
void Component::Update() { owner_->world().dropHook(this, World::kUpdateHook); }
void Component::LateUpdate() { owner_->world().dropHook(this, World::kLateUpdateHook); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is written first, so the world sees the new value when it refreshes.
  owner_->world().refresh(this);
}

void Component::invoke(const std::string& name, double delay, std::function<void()> fn) {
  owner_->world().timers().schedule(this, name, delay, 0.0, std::move(fn));
}

void Component::invokeRepeating(const std::string& name, double delay, double period, std::function<void()> fn) {
  // A period of zero or less becomes a tiny positive one, because 0.0 is what invoke passes for a
  // single call.
  owner_->world().timers().schedule(this, name, delay, period > 0.0 ? period : 1e-6, std::move(fn));
}

void Component::cancelInvoke(const std::string& name) { owner_->world().timers().cancel(this, name); }
void Component::cancelInvoke() { owner_->world().timers().cancelAll(this); }
bool Component::isInvoking(const std::string& name) const { return owner_->world().timers().pending(this, name); }

RoutineHandle Component::startRoutine(Routine routine) {
  // Checked here because routines end with disabling; timers have no such check.
  if (!live_) {
    app().log().warningf("routine not started: {} is inactive", name());
    return {};
  }
  return owner_->world().routines().start(this, std::move(routine));
}

void Component::stopRoutine(const RoutineHandle& handle) { owner_->world().routines().stop(handle); }
void Component::stopAllRoutines() { owner_->world().routines().stopAll(this); }

}  // namespace tarrow

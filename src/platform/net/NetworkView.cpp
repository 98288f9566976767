/*
 * Ties an object's view to the room client: Awake registers it, OnDestroy withdraws it, and in
 * between the client drives its stream and its calls. Ownership is worked out on demand from the
 * creator or the current master, so a scene object changes hands without any field here changing.
 * Stream traffic runs through one ordered list of observers, used alike for writing and reading.
 * An incoming call passes a handler lookup, then a check of its sender, and only then runs.
 */
#include "platform/net/NetworkView.h"

#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"

namespace tarrow::net {

RoomClient& NetworkView::client() const { return app().shared<RoomClient>(); }

void NetworkView::setSceneViewId(int id) {
  if (id <= 0 || id >= 1000) {
    app().log().errorf("scene view id {} on '{}' is outside 1-999", id, gameObject().name());
    return;
  }
  // A registered view is withdrawn under its old id and registered again only once id and
  // ownership are both new.
  if (registered_) client().unregisterView(this);
  viewId_ = id;
  creator_ = 0;
  sceneObject_ = true;
  if (registered_) client().registerView(this);
}

// Only fills in the identity; it is Awake that registers the view, so the id belongs here before
// then.
void NetworkView::setup(int viewId, int creator, bool sceneObject, std::string prefab) {
  viewId_ = viewId;
  creator_ = creator;
  sceneObject_ = sceneObject;
  prefab_ = std::move(prefab);
}

void NetworkView::Awake() {
  registered_ = true;
  client().registerView(this);
}

void NetworkView::OnDestroy() {
  if (!registered_) return;
  // Looks the client up without requiring it, since it may already be gone at teardown.
  if (auto* c = app().findShared<RoomClient>()) c->unregisterView(this);
  registered_ = false;
}

int NetworkView::ownerActor() const {
  if (isSceneObject()) {
    const Player* master = client().masterClient();
    // With no master known the owner is 0, which permits() refuses as a sender.
    return master ? master->actorNumber : 0;
  }
  return creator_;
}

const Player* NetworkView::owner() const {
  const CurrentRoom* room = client().room();
  return room ? room->player(ownerActor()) : nullptr;
}

bool NetworkView::isMine() const {
  RoomClient& c = client();
  if (!c.inRoom()) return false;
  return isSceneObject() ? c.isMasterClient() : creator_ == c.localActor();
}

void NetworkView::observe(Component* component) {
  if (!observersChosen_) observers_.clear();
  observersChosen_ = true;
  auto* observer = dynamic_cast<NetworkObserver*>(component);
  if (!observer) {
    app().log().errorf("'{}' observes a component that has no stream", gameObject().name());
    return;
  }
  observers_.emplace_back(Ref<Component>(component), observer);
}

// Runs its search once, on the first write or read; components added after that are not picked up.
void NetworkView::collectObservers() {
  if (observersChosen_) return;
  observersChosen_ = true;
  for (auto& c : gameObject().components())
    if (auto* observer = dynamic_cast<NetworkObserver*>(c.get())) observers_.emplace_back(Ref<Component>(c.get()), observer);
}

bool NetworkView::serialize(StreamWriter& out) {
  collectObservers();
  for (auto& [ref, observer] : observers_)
    if (ref) observer->onSerialize(out);
  // Tests the whole writer, so the result is meaningful only if `out` came in empty.
  return !out.empty();
}

void NetworkView::deserialize(std::span<const uint8_t> data, const StreamInfo& info) {
  collectObservers();
  StreamReader reader(data);
  for (auto& [ref, observer] : observers_) {
    if (!ref) continue;
    observer->onDeserialize(reader, info);
    // Observers already served keep the values they read.
    if (reader.failed()) break;
  }
  if (reader.failed())
    app().log().errorf("stream of view {} ('{}') from actor {}: {}; the rest of this update is skipped", viewId_,
                       gameObject().name(), info.sender, reader.error());
}

void NetworkView::sendCall(const std::string& method, CallTarget target, std::vector<Value> args) {
  client().sendCall(*this, method, target, std::move(args));
}

bool NetworkView::permits(CallSender from, const CallInfo& info) const {
  // Without this, sender 0 would match an ownerActor() of 0 and pass as owner.
  if (info.sender == 0) return false;
  switch (from) {
    case CallSender::Owner: return info.sender == ownerActor();
    case CallSender::Master: return info.fromMaster;
  }
  return false;
}

void NetworkView::receiveCall(const std::string& method, const std::vector<Value>& args, const CallInfo& info) {
  auto it = handlers_.find(method);
  if (it == handlers_.end()) {
    app().log().warningf("call '{}' has no handler on view {} ('{}')", method, viewId_, gameObject().name());
    return;
  }
  if (!permits(it->second.from, info)) {
    app().log().warningf("call '{}' on view {} ('{}') from actor {} dropped: only the {} makes it", method, viewId_,
                         gameObject().name(), info.sender, it->second.from == CallSender::Master ? "master" : "owner");
    return;
  }
  // Kept so that a call handled inside another's handler gives the outer one its own info back:
  // sender 2, then 5, then 2 again.
  CallInfo previous = current_;
  current_ = info;
  std::string error;
  CallInvoker invoker = it->second.run;  // the handler may replace itself
  if (!invoker(args, error))
    app().log().errorf("call '{}' on view {} not run: {}", method, viewId_, error);
  current_ = previous;
}

}  // namespace tarrow::net

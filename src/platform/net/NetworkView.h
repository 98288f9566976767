#pragma once
// The networked identity of an object: its view id, its owner, its state stream and its
// remote calls. Objects made with RoomClient::instantiate get one with an id and owner;
// objects placed in a scene are given a fixed id (1–999) by the scene and belong to the
// master client.
//
//   view->onCall("SendEmoji", CallSender::Owner, [this](int32_t id, Vec3 pos) { showEmoji(id, pos); });
//   view->call("SendEmoji", CallTarget::All, int32_t(3), position);
//
// Every handler names who may make its call. The server stamps each call with its sender, so
// a call from anyone else is dropped here, on every receiving device, before any handler runs:
// a modified client cannot finish, rename or end a match for another member.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/net/CallArguments.h"
#include "platform/net/Messages.h"
#include "platform/net/NetworkObserver.h"
#include "platform/net/Player.h"

namespace tarrow::net {

class RoomClient;

/// Who may make a remote call.
enum class CallSender {
  Owner,   ///< the actor whose device writes the object's stream (the master for scene objects)
  Master,  ///< the room's master client as the call is handled
};

/// Who sent the call being handled, and when.
struct CallInfo {
  int sender = 0;
  double sentServerTime = 0.0;  ///< seconds
  bool fromMaster = false;      ///< the sender is the room's master client as the call is handled
};

class NetworkView : public Component {
 public:
  int viewId() const { return viewId_; }
  /// Actor that created it (0 for objects placed in a scene).
  int creatorActor() const { return creator_; }
  bool isSceneObject() const { return sceneObject_ || creator_ == 0; }
  const std::string& prefabName() const { return prefab_; }
  /// For objects placed in a scene, before it starts: ids 1–999, the same on every device.
  void setSceneViewId(int id);

  /// The actor whose device writes the stream: the creator, or the master for scene objects.
  int ownerActor() const;
  const Player* owner() const;
  bool isMine() const;

  /// Which components travel on the stream, in order. By default every component of the
  /// object that is a NetworkObserver, in the order they were added.
  void observe(Component* component);

  template <class... A>
  void call(const std::string& method, CallTarget target, const A&... args) {
    sendCall(method, target, std::vector<Value>{toValue(args)...});
  }
  /// A handler taking the call's arguments with their exact wire types; it runs only for
  /// calls made by `from`.
  template <class F>
  void onCall(const std::string& method, CallSender from, F handler) {
    handlers_[method] = Handler{from, CallSignature<F>::invoker(std::move(handler))};
  }
  /// A member handler that runs only while its component exists.
  template <class C, class... A>
  void onCall(const std::string& method, CallSender from, C* component, void (C::*fn)(A...)) {
    Ref<C> ref(component);
    handlers_[method] = Handler{from, makeInvoker<A...>([ref, fn](A... args) {
                                  if (C* c = ref.get()) (c->*fn)(args...);
                                })};
  }
  /// Whether `info`'s sender may make a call that `from` names.
  bool permits(CallSender from, const CallInfo& info) const;
  /// Valid inside a call handler.
  const CallInfo& currentCall() const { return current_; }
  /// Inside a call handler: whether the master client sent it.
  bool sentByMaster() const { return current_.fromMaster; }

  void Awake() override;
  void OnDestroy() override;

  // ---- used by the room client
  void setup(int viewId, int creator, bool sceneObject, std::string prefab);
  /// Writes every observer's values; false when nothing was written.
  bool serialize(StreamWriter& out);
  void deserialize(std::span<const uint8_t> data, const StreamInfo& info);
  void receiveCall(const std::string& method, const std::vector<Value>& args, const CallInfo& info);

 private:
  void sendCall(const std::string& method, CallTarget target, std::vector<Value> args);
  RoomClient& client() const;
  void collectObservers();

  int viewId_ = 0;
  int creator_ = 0;
  bool sceneObject_ = false;
  std::string prefab_;
  bool registered_ = false;
  bool observersChosen_ = false;
  std::vector<std::pair<Ref<Component>, NetworkObserver*>> observers_;
  struct Handler {
    CallSender from = CallSender::Owner;
    CallInvoker run;
  };
  std::map<std::string, Handler> handlers_;
  CallInfo current_;
};

}  // namespace tarrow::net

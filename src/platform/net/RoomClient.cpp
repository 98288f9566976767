/*
 * Keeps a client's link to a room server and its view of the current room, driven by two hooks
 * that run in the frame's network phases. The receive hook polls the transport, decodes what came
 * and hands it to the handle overload for its type, which updates state_ and the room and then
 * notifies the registered callbacks. Requests check state_, queue a message and return at once;
 * their outcome comes later as a callback. Three queues keep order: held_ keeps server messages
 * back during a scene load, heldSends_ keeps requests back while the connection moves to another
 * server, and ownWrites_ remembers property writes not yet answered.
 */
#include "platform/net/RoomClient.h"

#include <utility>

#include <algorithm>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/NetworkView.h"

namespace tarrow::net {

RoomClient::RoomClient(App& app) : app_(app) {
  appVersion_ = app.config().get("app.version", "1.0");
  makeTransport_ = [] { return std::make_unique<EnetTransport>(); };
  // Both hooks capture this, so their handles are kept for the destructor to remove.
  receiveHook_ = app.addHook(FramePhase::NetworkReceive, [this] { receivePhase(); });
  sendHook_ = app.addHook(FramePhase::NetworkSend, [this] { sendPhase(); });
  // Whatever scene became active, held messages now belong to it.
  sceneListener_ = app.sceneLoaded.addListener([this](const std::string&) { awaitedScene_.clear(); });
}

// The hooks and the listener go first because they point at this object. Closing the transport
// here brings no onDisconnected, since transport events are handled in receivePhase, which no
// longer runs.
RoomClient::~RoomClient() {
  app_.removeHook(receiveHook_);
  app_.removeHook(sendHook_);
  app_.sceneLoaded.removeListener(sceneListener_);
  if (transport_) transport_->disconnect();
}

// The snapshot keeps iteration valid when a callback changes the list, and the search skips one
// removed earlier in the same round. One added during the round is first called in the next.
// Callbacks run inside this call and may change the client's state, so a caller has to look up
// again what it uses afterwards.
template <class F>
void RoomClient::notify(F&& f) {
  // A callback may add or remove others: call each one that is still registered.
  auto snapshot = callbacks_;
  for (auto* cb : snapshot)
    if (std::find(callbacks_.begin(), callbacks_.end(), cb) != callbacks_.end()) f(*cb);
}

// Null and duplicates are ignored, so registering twice still gives one call per event. The list
// holds plain pointers and owns nothing: an object must be removed before it is destroyed.
void RoomClient::addCallbacks(RoomCallbacks* callbacks) {
  if (callbacks && std::find(callbacks_.begin(), callbacks_.end(), callbacks) == callbacks_.end())
    callbacks_.push_back(callbacks);
}

void RoomClient::removeCallbacks(RoomCallbacks* callbacks) { std::erase(callbacks_, callbacks); }

// ---- connection --------------------------------------------------------------------------

void RoomClient::setNickname(std::string nickname) {
  nickname_ = std::move(nickname);
  localStandIn_.nickname = nickname_;
}

std::optional<std::string> RoomClient::regionAddress(const std::string& region) const {
  return app_.config().find("rooms.region." + region);
}

// A region's setting may list several addresses separated by commas. The first is tried now, the
// others serve reconnect().
bool RoomClient::connectUsingSettings() {
  std::string region = region_.empty() ? kDefaultRegion : region_;
  auto address = regionAddress(region);
  if (!address) {
    app_.log().errorf("no room server address for region '{}'", region);
    lastCause_ = DisconnectCause::InvalidRegion;
    return false;
  }
  std::vector<std::string> entries;
  for (size_t from = 0; from <= address->size();) {
    // find gives npos after the last comma, and min turns that into the string's end, so the last
    // entry is cut like the others. For "a,,b" the cuts are "a", an empty one that is skipped, and
    // "b"; from then becomes 5, past the size of 4, and the loop ends.
    size_t comma = std::min(address->find(',', from), address->size());
    if (comma > from) entries.push_back(address->substr(from, comma - from));
    from = comma + 1;
  }
  if (entries.empty() || !connectTo(entries.front())) return false;
  // Stored once the attempt has begun, so a failed one leaves the earlier list in place.
  entryAddresses_ = std::move(entries);
  entryIndex_ = 0;
  return true;
}

// The list gets this one address, which keeps reconnect() from moving on to nodes of a region used
// before.
bool RoomClient::connectToAddress(const std::string& address) {
  if (!connectTo(address)) return false;
  entryAddresses_ = {address};
  entryIndex_ = 0;
  return true;
}

// True means that the attempt has begun, not that the server answered; that comes through
// onConnected or onDisconnected. A failure here is told by the return value and lastCause_ alone,
// without a callback. homeAddress_ is also where hopHome returns after a failed move to a room's
// server.
bool RoomClient::connectTo(const std::string& address) {
  if (state_ != ClientState::Disconnected) return false;
  hop_.reset();
  heldSends_.clear();
  if (!openTransport(address)) {
    lastCause_ = DisconnectCause::CouldNotConnect;
    return false;
  }
  homeAddress_ = address;
  state_ = ClientState::ConnectingToMasterServer;
  disconnectRequested_ = false;
  return true;
}

// Replaces the transport and resets what belongs to a single connection: the call name tables used
// by the codec, the reason given by a Bye and the round-trip average. state_ is left to the
// callers, because a move between servers keeps showing Joining.
bool RoomClient::openTransport(const std::string& address) {
  if (transport_) transport_->disconnect();
  transport_ = makeTransport_();
  if (!transport_ || !transport_->connect(address)) {
    app_.log().errorf("cannot connect to room server '{}'", address);
    transport_.reset();
    return false;
  }
  address_ = address;
  callNamesUp_.clear();
  callNamesDown_.clear();
  pendingCause_ = DisconnectCause::None;
  pendingMessage_.clear();
  helloHeld_ = false;
  rttMeasured_ = false;
  rtt_ = 0.0;
  return true;
}

// Ends the wait for a ticket: a hello held back since the connection came up goes out with
// whatever identityTicket_ holds.
void RoomClient::identityTicketUnavailable() {
  ticketExpected_ = false;
  if (helloHeld_) sendHello();
}

void RoomClient::sendHello() {
  helloHeld_ = false;
  // Remembered so that, after a refusal, the Disconnected branch can tell whether a different
  // ticket has come since.
  sentTicket_ = identityTicket_;
  // sendNow and not send: during a hop send() would queue the hello behind the Welcome that the
  // hello itself brings about.
  sendNow(up::Hello{kProtocolVersion, appVersion_, nickname_, userId_, identityTicket_});
  transport_->flush();
}

void RoomClient::setIdentityTicket(std::string ticket) {
  identityTicket_ = std::move(ticket);
  ticketExpected_ = false;
  if (helloHeld_) return sendHello();
  // The ticket came after the server had already refused the connection, so a new attempt is made
  // with it. An empty ticket does not start one.
  if (state_ == ClientState::Disconnected && lastCause_ == DisconnectCause::IdentityRefused && !identityTicket_.empty()) {
    app_.log().info("identity ticket arrived; connecting to the room server again");
    reconnect();
  }
}

bool RoomClient::reconnect() {
  if (homeAddress_.empty()) return false;
  // Moving to another node makes sense when the node itself is the trouble. After other causes,
  // such as a refused identity, the same address is tried again.
  bool nodeLost = lastCause_ == DisconnectCause::ConnectionLost || lastCause_ == DisconnectCause::CouldNotConnect ||
                  lastCause_ == DisconnectCause::ServerShutdown;
  if (nodeLost && entryAddresses_.size() > 1) {
    // Goes round the list: with three entries and index 2, (2 + 1) % 3 gives 0, the first again.
    entryIndex_ = (entryIndex_ + 1) % entryAddresses_.size();
    app_.log().infof("room server node lost; trying {} of the region", entryAddresses_[entryIndex_]);
    return connectTo(entryAddresses_[entryIndex_]);
  }
  return connectTo(homeAddress_);
}

// Starts the shutdown. The room, its objects and the callbacks are dealt with when the transport
// reports Disconnected in a later receivePhase, and disconnectRequested_ makes the cause
// ClientRequest then.
void RoomClient::disconnect() {
  if (!transport_ || state_ == ClientState::Disconnected || state_ == ClientState::Disconnecting) return;
  state_ = ClientState::Disconnecting;
  disconnectRequested_ = true;
  transport_->disconnect();
}

bool RoomClient::isConnectedAndReady() const {
  return state_ == ClientState::ConnectedToMasterServer || state_ == ClientState::JoinedLobby ||
         state_ == ClientState::Joined;
}

// ---- lobby and rooms ---------------------------------------------------------------------

bool RoomClient::joinLobby() {
  if (state_ != ClientState::ConnectedToMasterServer) return false;
  state_ = ClientState::JoiningLobby;
  send(up::JoinLobby{});
  return true;
}

bool RoomClient::leaveLobby() {
  if (state_ != ClientState::JoinedLobby) return false;
  // state_ stays JoinedLobby until the server's LobbyLeft arrives.
  send(up::LeaveLobby{});
  return true;
}

// Gate shared by the three join requests. It remembers the state to fall back to on refusal or
// time-out and starts the clock for checkJoinTimeout. Since state_ becomes Joining, a second
// request is turned away until the first is settled.
bool RoomClient::beginJoin(const char* what, Operation operation) {
  if (state_ != ClientState::ConnectedToMasterServer && state_ != ClientState::JoinedLobby) {
    app_.log().warningf("cannot {} while {}", what, stateName());
    return false;
  }
  stateBeforeJoin_ = state_;
  state_ = ClientState::Joining;
  joinOperation_ = operation;
  joinDeadline_ = app_.time() + kJoinTimeoutSeconds;
  return true;
}

// Runs at the end of receivePhase, so an answer that arrives in the frame of the deadline still
// counts. A time-out on the way to a room's server first leads back home, which sets a new
// deadline; the failure is reported from there.
void RoomClient::checkJoinTimeout() {
  if (state_ != ClientState::Joining || app_.time() < joinDeadline_) return;
  if (hop_ && !hop_->home) return hopHome("the room's server did not answer in time");
  app_.log().warningf("no answer to the room request in {} s; given up", kJoinTimeoutSeconds);
  state_ = stateBeforeJoin_;
  abandonedJoin_ = true;  // a late answer is turned back, not taken
  notifyJoinFailed(joinOperation_, FailureCode::TimedOut, "the room server did not answer in time");
}

void RoomClient::notifyJoinFailed(Operation operation, FailureCode code, const std::string& message) {
  switch (operation) {
    case Operation::CreateRoom: notify([&](RoomCallbacks& c) { c.onCreateRoomFailed(code, message); }); break;
    case Operation::JoinRandomRoom: notify([&](RoomCallbacks& c) { c.onJoinRandomFailed(code, message); }); break;
    default: notify([&](RoomCallbacks& c) { c.onJoinRoomFailed(code, message); }); break;
  }
}

bool RoomClient::createRoom(const std::string& name, const RoomOptions& options) {
  // Must come before the send: a request made in the wrong state then leaves nothing on the wire.
  if (!beginJoin("create a room", Operation::CreateRoom)) return false;
  send(up::CreateRoom{name, options, localProperties_});
  return true;
}

bool RoomClient::joinRoom(const std::string& name) {
  if (!beginJoin("join a room", Operation::JoinRoom)) return false;
  send(up::JoinRoom{name, localProperties_});
  return true;
}

bool RoomClient::joinRandomRoom(const PropertyMap& filter) {
  if (!beginJoin("join a random room", Operation::JoinRandomRoom)) return false;
  send(up::JoinRandomRoom{filter, localProperties_});
  return true;
}

// inRoom() is asked before state_ changes. room_ itself stays until the server's LeftRoom clears
// it, so handlers can still find it in between.
bool RoomClient::leaveRoom(bool becomeInactive) {
  if (!inRoom()) return false;
  state_ = ClientState::DisconnectingFromGameServer;
  send(up::LeaveRoom{becomeInactive});
  return true;
}

bool RoomClient::setRoomOpen(bool open) {
  if (!inRoom()) return false;
  // The flags come as two pairs of switch and value. This sets the open pair and switches the
  // visible pair off, its value being filler; setRoomVisible does the reverse. The room's own copy
  // changes when RoomFlagsChanged comes back.
  send(up::SetRoomFlags{true, open, false, true});
  return true;
}

bool RoomClient::setRoomVisible(bool visible) {
  if (!inRoom()) return false;
  send(up::SetRoomFlags{false, true, true, visible});
  return true;
}

bool RoomClient::setRoomProperties(const PropertyMap& changes) {
  if (!inRoom()) return false;
  writeProperties(true, changes);
  return true;
}

// Outside a room the changes just gather in localProperties_, which the create, join and seat
// requests carry along. Inside one they are also written to the server.
bool RoomClient::setPlayerProperties(const PropertyMap& changes) {
  mergeProperties(localProperties_, changes);
  if (inRoom()) writeProperties(false, changes);
  return true;
}

// Shows the change at once, ahead of the server's answer. The queue must grow in the order of
// sending, because an answer names no write and is taken to be for the oldest.
void RoomClient::writeProperties(bool room, const PropertyMap& changes) {
  if (room) send(up::SetRoomProperties{changes});
  else send(up::SetPlayerProperties{changes});
  ownWrites_.push_back({room, changes});
  showOwnWrites();
}

// Called for an accepted and for a refused write alike. An accepted change must already be merged
// into the server copy, or it would vanish from view when its entry is dropped.
void RoomClient::answerOwnWrite() {
  if (!ownWrites_.empty()) ownWrites_.pop_front();
  showOwnWrites();
}

// Rebuilds the visible properties from the server's copy and lays the unanswered writes over it in
// order. Say the server has score 1 and writes of 2 and 3 are pending: 3 is shown. If the first is
// refused, 3 still shows; if the second is refused too, the view falls back to 1, with no undo
// step needed.
void RoomClient::showOwnWrites() {
  if (!room_) return;
  room_->customProperties = serverRoomProperties_;
  Player* me = room_->player(localActor_);
  if (me) me->customProperties = serverPlayerProperties_;
  for (const auto& w : ownWrites_) {
    if (w.room) mergeProperties(room_->customProperties, w.changes);
    else if (me) mergeProperties(me->customProperties, w.changes);
  }
}

const Player& RoomClient::localPlayer() const {
  if (inRoom())
    if (const Player* p = room_->player(localActor_)) return *p;
  localStandIn_.nickname = nickname_;
  localStandIn_.userId = userId_;
  localStandIn_.customProperties = localProperties_;
  localStandIn_.isLocal = true;
  return localStandIn_;
}

// Also null when the master's actor number has no entry in the player list.
const Player* RoomClient::masterClient() const { return inRoom() ? room_->player(room_->masterActor) : nullptr; }

std::vector<const Player*> RoomClient::playerList() const {
  // Tests room_ and not inRoom(), so the players can still be listed while leaving. The pointers
  // belong to the room.
  return room_ ? room_->players() : std::vector<const Player*>{};
}

bool RoomClient::expel(int actor) {
  if (!isMasterClient()) {
    app_.log().warning("only the master client may expel a player");
    return false;
  }
  if (!masterMayExpel_) {
    app_.log().warning("expelling players is not allowed on this client");
    return false;
  }
  // The player list is not touched here; the entry goes when the server's PlayerLeft arrives.
  send(up::Expel{actor});
  return true;
}

bool RoomClient::loadScene(const std::string& name) {
  if (!app_.scenes().has(name)) {
    app_.log().errorf("scene '{}' is not registered", name);
    return false;
  }
  // The master tells the room and records the scene; on another client the load stays local.
  if (isMasterClient()) {
    send(up::LoadScene{name});
    room_->scene = name;
  }
  followScene(name);
  return true;
}

// If the load is refused nothing is held, as held_ would otherwise wait for a scene that does not
// come. The listener set in the constructor clears awaitedScene_, and receivePhase then works off
// what was held.
void RoomClient::followScene(const std::string& scene) {
  if (!app_.scenes().load(scene)) return;
  // Messages after this one belong to the new scene: hold them until it is active.
  if (app_.inFrame()) awaitedScene_ = scene;
}

bool RoomClient::findFriends(const std::vector<std::string>& userIds) {
  if (state_ != ClientState::ConnectedToMasterServer && state_ != ClientState::JoinedLobby) return false;
  send(up::FindFriends{userIds});
  return true;
}

// ---- time --------------------------------------------------------------------------------

int32_t RoomClient::serverTimestamp() const {
  // Runs the last synchronised server time forward on the local clock. The cast through int64_t
  // keeps the wrap at 32 bits well defined: 4294967290 ms plus 10 ms is 4294967300, which becomes
  // 4.
  double ms = syncServerMs_ + (app_.time() - syncLocalTime_) * 1000.0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(std::floor(ms))));
}

int RoomClient::roundTripTime() const {
  if (transport_)
    if (auto exact = transport_->exactRoundTripMs()) return static_cast<int>(std::lround(*exact));
  // The average is not negative, because samples are clamped at zero, so adding 0.5 and truncating
  // rounds it.
  return static_cast<int>(rtt_ + 0.5);
}

void RoomClient::sendPing() {
  // The local time travels with the ping and comes back in Pong, so no list of open pings is
  // needed.
  send(up::Ping{app_.time()});
  transport_->flush();  // not held back by the send rate, so the round trip is measured true
  nextPingAt_ = app_.time() + kPingIntervalSeconds;
}

// ---- networked objects -------------------------------------------------------------------

int RoomClient::allocateViewId() {
  // Ids are the actor number times 1000 plus 1 to 999, so clients cannot clash: actor 3 uses 3001
  // to 3999. The counter moves on past freed numbers and goes from 999 back to 1, which puts off
  // the reuse of an id. After 999 taken numbers the result is 0, meaning none is free.
  for (int tries = 0; tries < 999; ++tries) {
    int n = nextViewNumber_;
    nextViewNumber_ = nextViewNumber_ % 999 + 1;
    int id = localActor_ * 1000 + n;
    if (!views_.count(id)) return id;
  }
  return 0;
}

// Used for objects made here and for those announced by the server. A prefab without a NetworkView
// gets one. Returns null if the prefab cannot be instantiated.
GameObject* RoomClient::makeNetworked(const std::string& prefab, const Vec3& position, const Quat& rotation,
                                      int viewId, int creator, bool sceneObject) {
  // The view gets its id before any component of the new object wakes up.
  auto batch = app_.batch();
  GameObject* root = app_.instantiate(prefab, position, rotation);
  if (!root) return nullptr;
  NetworkView* view = root->getComponent<NetworkView>();
  if (!view) view = root->addComponent<NetworkView>();
  view->setup(viewId, creator, sceneObject, prefab);
  return root;
}

GameObject* RoomClient::instantiate(const std::string& prefab, const Vec3& position, const Quat& rotation) {
  return createForRoom(prefab, position, rotation, false);
}

GameObject* RoomClient::instantiateSceneObject(const std::string& prefab, const Vec3& position, const Quat& rotation) {
  return createForRoom(prefab, position, rotation, true);
}

GameObject* RoomClient::createForRoom(const std::string& prefab, const Vec3& position, const Quat& rotation,
                                      bool sceneObject) {
  // A scene object needs the master client, an ordinary one just a room.
  if (sceneObject ? !isMasterClient() : !inRoom()) {
    app_.log().errorf("cannot create '{}' for the room: {}", prefab,
                      sceneObject ? "only the master client creates scene objects" : "not in a room");
    return nullptr;
  }
  int id = allocateViewId();
  if (id == 0) {
    app_.log().errorf("cannot create '{}': this player holds 999 networked objects", prefab);
    return nullptr;
  }
  // The room hears of the object before its Awake/OnEnable run, so a call made there reaches
  // a server that already knows the view.
  auto batch = app_.batch();
  // makeNetworked's own batch ends before the send below, so it is the outer one that holds back
  // the wake-up until the message is queued.
  GameObject* root = makeNetworked(prefab, position, rotation, id, localActor_, sceneObject);
  if (root) send(up::Instantiate{id, prefab, position, rotation, sceneObject});
  return root;
}

bool RoomClient::destroy(GameObject* object) {
  if (!object) return false;
  NetworkView* view = object->getComponent<NetworkView>();
  // Creator 0 marks an object that was not made for the room, so it is destroyed here without
  // telling anyone.
  if (!view || view->creatorActor() == 0) {
    app_.destroy(object);
    return true;
  }
  if (!view->isMine()) {
    app_.log().warningf("cannot destroy view {}: owned by actor {}", view->viewId(), view->ownerActor());
    return false;
  }
  if (inRoom()) send(up::Destroy{view->viewId()});
  app_.destroy(object);
  return true;
}

NetworkView* RoomClient::findView(int viewId) const {
  auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second;
}

// The first view to take an id keeps it, since emplace does not overwrite. Registering the same
// view again is harmless, and id 0 means that the view has no id yet.
void RoomClient::registerView(NetworkView* view) {
  if (view->viewId() == 0) return;
  auto [it, fresh] = views_.emplace(view->viewId(), view);
  if (!fresh && it->second != view) {
    app_.log().errorf("view id {} is used twice; the later object is not networked", view->viewId());
  }
}

void RoomClient::unregisterView(NetworkView* view) {
  auto it = views_.find(view->viewId());
  // The pointer is compared because a view that lost a clash over its id must not remove the
  // winner's entry.
  if (it != views_.end() && it->second == view) views_.erase(it);
}

void RoomClient::sendCall(NetworkView& view, const std::string& method, CallTarget target, std::vector<Value> args) {
  if (!inRoom()) {
    app_.log().warningf("call '{}' not sent: not in a room", method);
    return;
  }
  bool runHere = target == CallTarget::All || target == CallTarget::AllBuffered ||
                 (target == CallTarget::MasterClient && isMasterClient());
  // Queued before the local run, so calls made inside the method reach the server after this one.
  send(up::Call{view.viewId(), method, target, args});
  if (runHere) view.receiveCall(method, args, CallInfo{localActor_, serverTime(), isMasterClient()});
}

// ---- frame phases ------------------------------------------------------------------------

void RoomClient::receivePhase() {
  if (transport_) {
    events_.clear();
    transport_->poll(events_);
    for (auto& e : events_) handleTransport(e);
  }
  // awaitedScene_ is looked at again on each turn, as a message just dispatched may start the next
  // scene load.
  while (!held_.empty() && awaitedScene_.empty()) {
    ServerMessage m = std::move(held_.front());
    held_.pop_front();
    dispatch(m);
  }
  checkJoinTimeout();
}

void RoomClient::sendPhase() {
  if (!transport_ || !isConnected() || state_ == ClientState::Disconnecting) return;
  // During a hop the hello is all that goes out. Pings would land in heldSends_ and measure
  // nothing, and streams would reach a server where the seat is not yet claimed.
  if (hop_) {
    transport_->flush();
    return;
  }
  double now = app_.time();
  if (now >= nextPingAt_) sendPing();
  // The next time is counted from the due time, which keeps the rate steady, but not set before
  // now, which avoids a burst after a stall. At 10 per second, due at 5.0 and run at 5.03, the
  // next is 5.1; run at 7.0, it is 7.0. The 1e-9 absorbs rounding, and max(1, …) prevents a
  // division by zero. Streams are written before the flush so that they can leave in the same
  // frame.
  if (inRoom() && now + 1e-9 >= nextStreamAt_) {
    double interval = 1.0 / std::max(1, serializationRate);
    nextStreamAt_ = std::max(nextStreamAt_ + interval, now);
    writeStreams();
  }
  if (now + 1e-9 >= nextFlushAt_) {
    double interval = 1.0 / std::max(1, sendRate);
    nextFlushAt_ = std::max(nextFlushAt_ + interval, now);
    transport_->flush();
  }
}

void RoomClient::writeStreams() {
  up::Streams batch;
  // Just the low 16 bits travel: 70000 goes out as 4464. The receiver widens them against its own
  // estimate of server time.
  batch.sentServerTime = static_cast<uint16_t>(serverTimestamp());
  for (auto& [id, view] : views_) {
    if (!view->isMine() || !view->gameObject().activeInHierarchy()) continue;
    StreamWriter w;
    if (view->serialize(w)) batch.updates.push_back({id, w.take()});
  }
  if (batch.updates.empty()) return;
  transport_->send(Channel::Stream, encode(ClientMessage(std::move(batch))));
}

// Messages are held unencoded, because encoding uses the name table of the connection they finally
// leave on.
void RoomClient::send(const ClientMessage& message) {
  if (hop_) heldSends_.push_back(message);
  else sendNow(message);
}

void RoomClient::sendNow(const ClientMessage& message) {
  if (transport_) transport_->send(Channel::Reliable, encode(message, &callNamesUp_));
}

void RoomClient::handleTransport(TransportEvent& e) {
  switch (e.kind) {
    case TransportEvent::Kind::Connected:
      if (ticketExpected_) helloHeld_ = true;
      else sendHello();
      if (!hop_) notify([](RoomCallbacks& c) { c.onConnected(); });
      return;
    case TransportEvent::Kind::Received: {
      // Decoded on arrival even if it is then held, so that callNamesDown_ takes in the messages
      // in the order they were sent.
      auto message = decodeServerMessage(e.data, &callNamesDown_);
      if (!message) {
        app_.log().errorf("room server sent an unreadable message ({} bytes); ignored", e.data.size());
        return;
      }
      // A non-empty held_ also means waiting: handling the new message now would let it overtake
      // older ones.
      if (!awaitedScene_.empty() || !held_.empty()) held_.push_back(std::move(*message));
      else dispatch(*message);
      return;
    }
    case TransportEvent::Kind::Disconnected: {
      // Losing the way to a room's server is a failed join, not a lost connection. On the way
      // home, or after disconnect(), it falls through and ends the connection.
      if (hop_ && !hop_->home && !disconnectRequested_) return hopHome("the room's server could not be reached");
      hop_.reset();
      heldSends_.clear();
      // The client's own request wins, then the reason from a Bye, then what the transport saw. A
      // server that says ServerFull and closes is thus not reported as ConnectionLost.
      DisconnectCause cause = disconnectRequested_ ? DisconnectCause::ClientRequest
                              : pendingCause_ != DisconnectCause::None ? pendingCause_
                              : e.everConnected ? DisconnectCause::ConnectionLost
                                                : DisconnectCause::CouldNotConnect;
      held_.clear();
      awaitedScene_.clear();
      helloHeld_ = false;
      bool wasInRoom = room_ != nullptr;
      // Cleanup, state and transport are settled before the callbacks run, so one of them may
      // connect again straight away.
      if (wasInRoom) leftRoomCleanup();
      state_ = ClientState::Disconnected;
      lastCause_ = cause;
      lastMessage_ = cause == pendingCause_ ? pendingMessage_ : std::string();
      transport_.reset();
      roomList_.clear();
      // Comparing with sentTicket_ stops a loop: once the new ticket has been sent and refused
      // too, the two are equal and the refusal is reported.
      if (cause == DisconnectCause::IdentityRefused && !identityTicket_.empty() && identityTicket_ != sentTicket_) {
        // The hello left before the ticket came: the connection is made again with it.
        app_.log().info("hello went without the identity ticket that has come since; connecting again");
        if (reconnect()) return;
      }
      app_.log().infof("disconnected from the room server: {}", causeName(cause));
      if (wasInRoom) notify([](RoomCallbacks& c) { c.onLeftRoom(); });
      notify([cause](RoomCallbacks& c) { c.onDisconnected(cause); });
      return;
    }
  }
}

void RoomClient::dispatch(ServerMessage& message) {
  // A message that starts a scene load holds every later one until the scene is active.
  if (!awaitedScene_.empty()) {
    held_.push_back(std::move(message));
    return;
  }
  // The variant's type picks the handle overload, so a new server message type needs one of its
  // own to compile.
  std::visit([this](auto& m) { handle(m); }, message);
}

// ---- server messages ---------------------------------------------------------------------

void RoomClient::handle(down::Welcome& m) {
  // On a hop the Welcome completes the move and must not be announced as a fresh connection.
  if (hop_) return arrived(m);
  state_ = ClientState::ConnectedToMasterServer;
  userId_ = m.userId;
  appPlayers_ = m.appPlayers;
  appRooms_ = m.rooms;
  // Read as unsigned, so that a wrapped stamp does not turn the clock negative: -1 counts as
  // 4294967295.
  syncServerMs_ = static_cast<uint32_t>(m.serverTime);
  syncLocalTime_ = app_.time();
  nextStreamAt_ = nextFlushAt_ = app_.time();
  notify([](RoomCallbacks& c) { c.onConnectedToMaster(); });
}

void RoomClient::handle(down::Pong& m) {
  double now = app_.time();
  double sample = std::max(0.0, (now - m.clientTime) * 1000.0);
  // The first sample is taken whole, later ones move the average by a quarter: 40 ms and a sample
  // of 80 give 50.
  rtt_ = rttMeasured_ ? rtt_ + (sample - rtt_) / 4.0 : sample;
  rttMeasured_ = true;
  // The answer was written half a round trip ago; keep the clock continuous across wraps.
  double estimate = static_cast<uint32_t>(m.serverTime) + sample / 2.0;
  // The server's stamp starts again at 0 after 32 bits, while the local clock runs on. With
  // current at 4294967300 and an estimate of 40, the estimate is more than half a range behind, so
  // one wrap is added and it becomes 4294967336.
  double current = syncServerMs_ + (now - syncLocalTime_) * 1000.0;
  double wrap = 4294967296.0;
  while (estimate < current - wrap / 2) estimate += wrap;
  syncServerMs_ = estimate;
  syncLocalTime_ = now;
}

void RoomClient::handle(down::AppStats& m) {
  appPlayers_ = m.players;
  appRooms_ = m.rooms;
}

void RoomClient::handle(down::LobbyJoined&) {
  state_ = ClientState::JoinedLobby;
  roomList_.clear();
  // Set when the lobby is joined again after a failed hop. The game believes it never left, so the
  // flag is used up and no callback is sent.
  if (std::exchange(quietLobby_, false)) return;
  notify([](RoomCallbacks& c) { c.onJoinedLobby(); });
}

void RoomClient::handle(down::LobbyLeft&) {
  // A join may have been sent since leaving was asked for; its Joining state must not be
  // overwritten.
  if (state_ == ClientState::JoinedLobby) state_ = ClientState::ConnectedToMasterServer;
  roomList_.clear();
  notify([](RoomCallbacks& c) { c.onLeftLobby(); });
}

void RoomClient::handle(down::RoomList& m) {
  // The message carries changes, not the whole list. roomList_ is brought up to date first, so a
  // callback that reads it sees the result.
  for (const auto& r : m.rooms) {
    if (r.removed) roomList_.erase(r.name);
    else roomList_[r.name] = r;
  }
  notify([&](RoomCallbacks& c) { c.onRoomListUpdated(m.rooms); });
}

void RoomClient::handle(down::Refused& m) {
  app_.log().warningf("room server refused: {}", m.message);
  bool joining = state_ == ClientState::Joining;
  switch (m.operation) {
    case Operation::SetProperties: {
      // Copied before answerOwnWrite drops the entry, as the callback reports what was asked for.
      // The view has gone back to the remaining values by then.
      OwnWrite refused = ownWrites_.empty() ? OwnWrite{} : ownWrites_.front();
      answerOwnWrite();
      notify([&](RoomCallbacks& c) { c.onSetPropertiesFailed(refused.changes, refused.room, m.code, m.message); });
      break;
    }
    case Operation::CreateRoom:
    case Operation::JoinRoom:
    case Operation::JoinRandomRoom:
      if (!joining && std::exchange(abandonedJoin_, false)) return;  // answered after the time-out
      if (joining) state_ = stateBeforeJoin_;
      if (joining && std::exchange(rejoinLobby_, false)) {
        // The lobby stayed behind on the first node: this one's takes its place unannounced.
        quietLobby_ = true;
        send(up::JoinLobby{});
      }
      notifyJoinFailed(m.operation, m.code, m.message);
      break;
    case Operation::Lobby:
      if (state_ == ClientState::JoiningLobby) state_ = ClientState::ConnectedToMasterServer;
      break;
    default:
      break;
  }
}

Player RoomClient::toPlayer(const PlayerRecord& r, int localActor) {
  Player p;
  p.actorNumber = r.actor;
  p.number = r.number;
  p.nickname = r.nickname;
  p.userId = r.userId;
  p.customProperties = r.properties;
  // The record says active, the player says inactive, hence the negation.
  p.isInactive = !r.active;
  p.isLocal = r.actor == localActor;
  return p;
}

void RoomClient::handle(down::JoinedRoom& m) {
  if (state_ != ClientState::Joining && std::exchange(abandonedJoin_, false)) {
    send(up::LeaveRoom{false});  // the player was told the join failed; the place is given back
    return;
  }
  auto room = std::make_unique<CurrentRoom>();
  const RoomRecord& r = m.room;
  room->name = r.name;
  room->maxPlayers = r.settings.maxPlayers;
  room->isOpen = r.settings.isOpen;
  room->isVisible = r.settings.isVisible;
  room->playerTtlMs = r.settings.playerTtlMs;
  room->emptyRoomTtlMs = r.settings.emptyRoomTtlMs;
  room->customProperties = r.settings.customProperties;
  room->propertiesListedInLobby = r.settings.propertiesListedInLobby;
  room->masterActor = r.masterActor;
  room->scene = r.scene;
  // Uses m.actor, because localActor_ is not set until the new room is in place.
  for (const auto& p : r.players) room->playerMap()[p.actor] = toPlayer(p, m.actor);
  room_ = std::move(room);
  rejoinLobby_ = false;
  localActor_ = m.actor;
  // Writes left over from before this room would be matched with the wrong answers. The server
  // copies start from the record just received.
  ownWrites_.clear();
  serverRoomProperties_ = room_->customProperties;
  const Player* me = room_->player(localActor_);
  serverPlayerProperties_ = me ? me->customProperties : PropertyMap{};
  nextViewNumber_ = 1;
  state_ = ClientState::Joined;
  roomList_.clear();
  nextStreamAt_ = app_.time();
  if (m.created) notify([](RoomCallbacks& c) { c.onRoomCreated(); });
  notify([](RoomCallbacks& c) { c.onJoinedRoom(); });
  notify([](RoomCallbacks& c) { c.onPlayerNumbersChanged(); });
  // Last, after the join callbacks: the load makes later messages wait, so objects announced after
  // the join are created in the new scene. room_ is tested again because callbacks have run in
  // between.
  if (automaticallySyncScene && room_ && !room_->scene.empty() && room_->scene != app_.scenes().activeName())
    followScene(room_->scene);
}

void RoomClient::handle(down::PlayerJoined& m) {
  if (!room_) return;
  // Assignment replaces an entry already there, so a player coming back from inactive is marked
  // active again.
  Player& p = room_->playerMap()[m.player.actor] = toPlayer(m.player, localActor_);
  int actor = p.actorNumber;
  notify([&](RoomCallbacks& c) {
    if (const Player* now = room_ ? room_->player(actor) : nullptr) c.onPlayerEntered(*now);
  });
  notify([](RoomCallbacks& c) { c.onPlayerNumbersChanged(); });
}

void RoomClient::handle(down::PlayerLeft& m) {
  if (!room_) return;
  Player* p = room_->player(m.actor);
  if (!p) return;
  // The entry stays in the list and its number remains taken, so no change of numbers is
  // announced.
  if (m.inactive) {
    p->isInactive = true;
    Player copy = *p;
    notify([&](RoomCallbacks& c) { c.onPlayerLeft(copy); });
    return;
  }
  Player copy = *p;
  copy.isInactive = false;  // the place itself is gone now
  room_->playerMap().erase(m.actor);
  // Its objects leave with it; scene objects stay with the room.
  std::vector<GameObject*> gone;
  // Gathered first and destroyed afterwards, since a view that unregisters would change views_
  // under the loop.
  for (auto& [id, view] : views_)
    if (view->creatorActor() == m.actor && !view->isSceneObject()) gone.push_back(&view->gameObject());
  for (auto* o : gone) app_.destroy(o);
  notify([&](RoomCallbacks& c) { c.onPlayerLeft(copy); });
  notify([](RoomCallbacks& c) { c.onPlayerNumbersChanged(); });
}

void RoomClient::handle(down::RoomPropertiesChanged& m) {
  if (!room_) return;
  // Merged before the pending write is dropped, so the visible value does not flicker back.
  // Another sender's change is placed beneath the unanswered own writes.
  mergeProperties(serverRoomProperties_, m.changes);
  if (m.sender == localActor_) answerOwnWrite();
  else showOwnWrites();
  notify([&](RoomCallbacks& c) { c.onRoomPropertiesChanged(m.changes); });
}

void RoomClient::handle(down::PlayerPropertiesChanged& m) {
  if (!room_) return;
  Player* p = room_->player(m.actor);
  if (!p) return;
  if (m.actor == localActor_) {
    mergeProperties(serverPlayerProperties_, m.changes);
    answerOwnWrite();
  } else {
    // Other players have no pending writes here, so their change goes straight into the visible
    // copy.
    mergeProperties(p->customProperties, m.changes);
  }
  int actor = m.actor;
  notify([&](RoomCallbacks& c) {
    if (const Player* now = room_ ? room_->player(actor) : nullptr) c.onPlayerPropertiesChanged(*now, m.changes);
  });
}

void RoomClient::handle(down::RoomFlagsChanged& m) {
  if (!room_) return;
  room_->isOpen = m.isOpen;
  room_->isVisible = m.isVisible;
}

void RoomClient::handle(down::MasterChanged& m) {
  if (!room_) return;
  // Set before the callbacks, so masterClient() already gives the new master inside them.
  room_->masterActor = m.actor;
  int actor = m.actor;
  notify([&](RoomCallbacks& c) {
    if (const Player* p = room_ ? room_->player(actor) : nullptr) c.onMasterSwitched(*p);
  });
}

void RoomClient::handle(down::Instantiated& m) {
  if (!room_) return;
  // An id that is already present is left alone, so a repeated announcement makes no second
  // object.
  if (views_.count(m.viewId)) return;
  if (!makeNetworked(m.prefab, m.position, m.rotation, m.viewId, m.creator, m.sceneObject))
    app_.log().errorf("networked object '{}' (view {}) could not be created here", m.prefab, m.viewId);
}

void RoomClient::handle(down::Destroyed& m) {
  if (NetworkView* v = findView(m.viewId)) app_.destroy(&v->gameObject());
}

void RoomClient::handle(down::Called& m) {
  NetworkView* v = findView(m.viewId);
  if (!v) {
    app_.log().warningf("call '{}' for view {}, which does not exist here", m.method, m.viewId);
    return;
  }
  // Sender 0 does not count as the master, even if masterActor were 0 as well.
  bool fromMaster = room_ && m.sender != 0 && m.sender == room_->masterActor;
  v->receiveCall(m.method, m.args, CallInfo{m.sender, static_cast<uint32_t>(m.serverTime) / 1000.0, fromMaster});
}

void RoomClient::handle(down::Streams& m) {
  int32_t sent = widenTimestamp(m.sentServerTime, serverTimestamp());
  StreamInfo info{m.sender, static_cast<uint32_t>(sent) / 1000.0};
  for (const auto& u : m.updates) {
    NetworkView* v = findView(u.viewId);
    // The state of an own object is decided here, so an update for it is dropped, like one for an
    // unknown view.
    if (!v || v->isMine()) continue;
    v->deserialize(u.data, info);
  }
}

void RoomClient::handle(down::SceneLoaded& m) {
  if (room_) room_->scene = m.scene;
  if (automaticallySyncScene) followScene(m.scene);
}

// Shared by leaving and by losing the connection; state_ and the callbacks are left to the caller.
// Unlike a single player's departure, this also removes scene objects created for the room.
void RoomClient::leftRoomCleanup() {
  // Objects made for the room go with it; objects placed in the scene stay.
  std::vector<GameObject*> gone;
  for (auto& [id, view] : views_)
    if (view->creatorActor() != 0) gone.push_back(&view->gameObject());
  for (auto* o : gone) app_.destroy(o);
  room_.reset();
  localActor_ = 0;
  ownWrites_.clear();
}

void RoomClient::handle(down::LeftRoom& m) {
  bool wasInRoom = room_ != nullptr;
  leftRoomCleanup();
  if (state_ != ClientState::Disconnecting) state_ = ClientState::ConnectedToMasterServer;
  if (m.reason == LeaveReason::Expelled) app_.log().info("expelled from the room by the master client");
  if (wasInRoom) notify([](RoomCallbacks& c) { c.onLeftRoom(); });
  // state_ is read again because an onLeftRoom callback may already have begun the next join.
  if (state_ == ClientState::ConnectedToMasterServer) notify([](RoomCallbacks& c) { c.onConnectedToMaster(); });
}

void RoomClient::handle(down::FriendList& m) {
  notify([&](RoomCallbacks& c) { c.onFriendList(m.friends); });
}

void RoomClient::handle(down::Redirect& m) {
  if (state_ != ClientState::Joining) {
    abandonedJoin_ = false;  // the late answer of a join given up on; the seat lapses there
    return;
  }
  app_.log().infof("room '{}' is served at {}; taking the seat there", m.room, m.address);
  // state_ stays Joining for the whole move. With hop_ set, requests are held and the new
  // connection is not announced; the join gets a fresh deadline.
  hop_ = Hop{m.room, m.token, m.operation};
  joinDeadline_ = app_.time() + kJoinTimeoutSeconds;
  if (!openTransport(m.address)) hopHome("the room's server address is unusable");
}

void RoomClient::hopHome(const std::string& why) {
  app_.log().warningf("{}; back to {}", why, homeAddress_);
  Operation operation = hop_ ? hop_->operation : joinOperation_;
  // The home mark makes a further failure end the connection instead of coming back here, and why
  // is kept for the message of the failed join.
  hop_ = Hop{{}, {}, operation, true, why};
  heldSends_.clear();
  joinDeadline_ = app_.time() + kJoinTimeoutSeconds;
  // No transport exists now to report an event, so the disconnect is recorded and announced
  // directly.
  if (!openTransport(homeAddress_)) {
    hop_.reset();
    state_ = ClientState::Disconnected;
    lastCause_ = DisconnectCause::CouldNotConnect;
    notify([](RoomCallbacks& c) { c.onDisconnected(DisconnectCause::CouldNotConnect); });
  }
}

void RoomClient::arrived(down::Welcome& m) {
  Hop hop = std::move(*hop_);
  // Cleared before anything is sent, or send() would go on holding messages back.
  hop_.reset();
  userId_ = m.userId;
  appPlayers_ = m.appPlayers;
  appRooms_ = m.rooms;
  syncServerMs_ = static_cast<uint32_t>(m.serverTime);
  syncLocalTime_ = app_.time();
  nextStreamAt_ = nextFlushAt_ = nextPingAt_ = app_.time();
  rejoinLobby_ = stateBeforeJoin_ == ClientState::JoinedLobby;
  if (hop.home) {
    // Back where the game connected: the join it asked for failed on the way.
    state_ = ClientState::Joining;
    // Passed through the Refused handler as if the server had answered, which restores the earlier
    // state, joins the lobby again if needed and calls the callback that fits the operation.
    FailureCode code = hop.operation == Operation::JoinRandomRoom ? FailureCode::NoMatchingRoom : FailureCode::RoomNotFound;
    down::Refused failed{hop.operation, code, hop.why};
    handle(failed);
  } else {
    // The claim goes ahead of the held requests.
    sendNow(up::ClaimSeat{hop.room, hop.token, hop.operation, localProperties_});
  }
  for (const auto& held : std::exchange(heldSends_, {})) sendNow(held);
  transport_->flush();
}

void RoomClient::handle(down::Bye& m) {
  app_.log().warningf("room server closed the connection: {}", m.message);
  // Just noted here; the Disconnected event that follows turns it into the reported cause and
  // message.
  pendingMessage_ = m.message;
  switch (m.reason) {
    case ByeReason::ServerShutdown: pendingCause_ = DisconnectCause::ServerShutdown; break;
    case ByeReason::ServerFull: pendingCause_ = DisconnectCause::ServerFull; break;
    case ByeReason::ProtocolMismatch: pendingCause_ = DisconnectCause::ProtocolMismatch; break;
    case ByeReason::IdentityRefused: pendingCause_ = DisconnectCause::IdentityRefused; break;
    case ByeReason::Replaced: pendingCause_ = DisconnectCause::Replaced; break;
    default: pendingCause_ = DisconnectCause::DroppedByServer; break;
  }
}

}  // namespace tarrow::net

#pragma once
// The game's one interface to the realtime room service, reached as app.shared<RoomClient>().
// It connects under a nickname and user ID to a region's server, joins the lobby and rooms,
// keeps room and player properties, creates networked objects, carries remote calls and
// state streams, and keeps the server clock. It plugs into the frame: messages are handled
// and notifications raised in the network-receive phase, streams written (10 per second)
// and sends flushed (30 per second) in the network-send phase.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Maths.h"
#include "platform/net/ClientState.h"
#include "platform/net/ClientTransport.h"
#include "platform/net/CurrentRoom.h"
#include "platform/net/Messages.h"
#include "platform/net/MethodNames.h"
#include "platform/net/RoomCallbacks.h"

namespace tarrow {
class App;
class GameObject;
}

namespace tarrow::net {

class NetworkView;

class RoomClient {
 public:
  static constexpr double kPingIntervalSeconds = 1.0;
  /// A create or join without an answer in this time ends in the join failure.
  static constexpr double kJoinTimeoutSeconds = 10.0;
  static constexpr const char* kDefaultRegion = "sa";

  explicit RoomClient(App& app);
  ~RoomClient();
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  using TransportFactory = std::function<std::unique_ptr<ClientTransport>()>;
  /// How connections are made (ENet unless a harness installs loopback).
  void setTransportFactory(TransportFactory factory) { makeTransport_ = std::move(factory); }

  // ---- identity and connection
  void setNickname(std::string nickname);
  const std::string& nickname() const { return nickname_; }
  void setUserId(std::string userId) { userId_ = std::move(userId); }
  const std::string& userId() const { return userId_; }
  /// The backend's identity ticket, sent in the hello of every connection made from now on.
  /// A connection turned away for want of it is made again once it arrives.
  void setIdentityTicket(std::string ticket);
  const std::string& identityTicket() const { return identityTicket_; }
  /// A ticket has been asked for: a connection made meanwhile holds its hello until the ticket
  /// arrives (setIdentityTicket) or cannot be had (identityTicketUnavailable), so it is not
  /// turned away for want of one.
  void expectIdentityTicket() { ticketExpected_ = true; }
  void identityTicketUnavailable();
  void setAppVersion(std::string version) { appVersion_ = std::move(version); }
  const std::string& appVersion() const { return appVersion_; }
  void setFixedRegion(std::string region) { region_ = std::move(region); }
  const std::string& fixedRegion() const { return region_; }
  /// "rooms.region.<code>" of the deployment settings: "HOST:PORT", or several nodes of the
  /// region as "HOST:PORT,HOST:PORT…".
  std::optional<std::string> regionAddress(const std::string& region) const;
  /// Connects to the fixed region ("sa" when none is set), at the first of its addresses.
  bool connectUsingSettings();
  bool connectToAddress(const std::string& address);
  /// Connects again with the previous address and identity; when the node itself was lost
  /// (it went down, or could not be reached) and the region names others, at the next one.
  bool reconnect();
  void disconnect();

  ClientState state() const { return state_; }
  const char* stateName() const { return net::stateName(state_); }
  bool isConnected() const { return state_ > ClientState::ConnectingToMasterServer; }
  /// Connected and not between two operations: rooms and the lobby can be asked for.
  bool isConnectedAndReady() const;
  DisconnectCause lastDisconnectCause() const { return lastCause_; }
  /// The server's own words when it closed the last connection ("too many connections from
  /// this address"); empty when it gave none.
  const std::string& lastDisconnectMessage() const { return lastMessage_; }

  /// Players connected to the whole application, and its rooms (refreshed every few seconds).
  int countOfPlayers() const { return appPlayers_; }
  int countOfRooms() const { return appRooms_; }

  // ---- lobby
  bool joinLobby();
  bool leaveLobby();
  bool inLobby() const { return state_ == ClientState::JoinedLobby; }
  /// Rooms the lobby lists, by name.
  const std::map<std::string, RoomListing>& roomList() const { return roomList_; }

  // ---- rooms
  bool createRoom(const std::string& name, const RoomOptions& options);
  bool joinRoom(const std::string& name);
  /// Any open, visible room with a free place whose properties match the filter.
  bool joinRandomRoom(const PropertyMap& filter = {});
  /// With becomeInactive the player keeps its place for the room's player time-to-live.
  bool leaveRoom(bool becomeInactive = false);
  bool inRoom() const { return room_ != nullptr && state_ == ClientState::Joined; }
  const CurrentRoom* room() const { return room_.get(); }
  bool setRoomOpen(bool open);
  bool setRoomVisible(bool visible);
  /// Own room and player property writes apply here at once, so reading a key right after
  /// writing it sees the write (a master that writes "StartTime" on a change does so once).
  /// The change notifications come with the server's echo, once, in the order every member
  /// sees. A write the server refuses is taken back here: what stays is what the server
  /// holds plus the writes it has not answered yet.
  bool setRoomProperties(const PropertyMap& changes);

  // ---- players
  /// The set that travels with every join; changing it here tells no room.
  PropertyMap& localPlayerProperties() { return localProperties_; }
  /// Changes the local set and, in a room, tells everyone (all hear the change, this client
  /// too); applied at once in the room as setRoomProperties describes.
  bool setPlayerProperties(const PropertyMap& changes);
  int localActor() const { return localActor_; }
  /// The local player: its room entry in a room, else a stand-in with actor number 0.
  const Player& localPlayer() const;
  bool isMasterClient() const { return inRoom() && room_->masterActor == localActor_; }
  const Player* masterClient() const;
  std::vector<const Player*> playerList() const;
  /// The master's permission to expel players (off until granted).
  void setMasterMayExpel(bool allowed) { masterMayExpel_ = allowed; }
  bool masterMayExpel() const { return masterMayExpel_; }
  bool expel(int actor);

  // ---- scenes
  /// When on, a scene the master loads for the room is loaded here too, also on joining late.
  bool automaticallySyncScene = false;
  /// Loads a scene here and, for the master in a room, for the whole room.
  bool loadScene(const std::string& name);

  // ---- time
  /// Server clock in seconds.
  double serverTime() const { return static_cast<uint32_t>(serverTimestamp()) / 1000.0; }
  /// Server clock in milliseconds (wraps as a 32-bit counter).
  int32_t serverTimestamp() const;
  /// Round-trip time in milliseconds: smoothed over pings (0 until measured), or what a
  /// simulated link is set to, exactly.
  int roundTripTime() const;

  // ---- friends
  /// Asks for the online state and room of each user ID; only outside rooms.
  bool findFriends(const std::vector<std::string>& userIds);

  // ---- networked objects
  /// Creates a prefab for the whole room, owned by this player.
  GameObject* instantiate(const std::string& prefab, const Vec3& position, const Quat& rotation);
  /// Master only: an object of the room that follows whoever is master.
  GameObject* instantiateSceneObject(const std::string& prefab, const Vec3& position, const Quat& rotation);
  /// Removes a networked object for the whole room (its owner only).
  bool destroy(GameObject* object);
  NetworkView* findView(int viewId) const;

  int sendRate = 30;           ///< flushes per second
  int serializationRate = 10;  ///< stream writes per second

  // ---- notifications
  void addCallbacks(RoomCallbacks* callbacks);
  void removeCallbacks(RoomCallbacks* callbacks);

  // ---- used by NetworkView
  void registerView(NetworkView* view);
  void unregisterView(NetworkView* view);
  void sendCall(NetworkView& view, const std::string& method, CallTarget target, std::vector<Value> args);

 private:
  void receivePhase();
  void sendPhase();
  void handleTransport(TransportEvent& event);
  void dispatch(ServerMessage& message);
  void handle(down::Welcome& m);
  void handle(down::Pong& m);
  void handle(down::AppStats& m);
  void handle(down::LobbyJoined& m);
  void handle(down::LobbyLeft& m);
  void handle(down::RoomList& m);
  void handle(down::Refused& m);
  void handle(down::JoinedRoom& m);
  void handle(down::PlayerJoined& m);
  void handle(down::PlayerLeft& m);
  void handle(down::RoomPropertiesChanged& m);
  void handle(down::PlayerPropertiesChanged& m);
  void handle(down::RoomFlagsChanged& m);
  void handle(down::MasterChanged& m);
  void handle(down::Instantiated& m);
  void handle(down::Destroyed& m);
  void handle(down::Called& m);
  void handle(down::Streams& m);
  void handle(down::SceneLoaded& m);
  void handle(down::LeftRoom& m);
  void handle(down::FriendList& m);
  void handle(down::Bye& m);
  void handle(down::Redirect& m);

  /// Sends, or holds while a redirect is followed (sent once the seat is claimed).
  void send(const ClientMessage& message);
  void sendNow(const ClientMessage& message);
  /// A fresh transport to `address`, the last one dropped without a word to the game.
  bool openTransport(const std::string& address);
  /// The hop to the room's node failed: back to the node the game connected to.
  void hopHome(const std::string& why);
  void arrived(down::Welcome& m);
  void sendHello();
  bool beginJoin(const char* what, Operation operation);
  void checkJoinTimeout();
  /// Tells the callbacks that a create, join or random join did not lead into a room.
  void notifyJoinFailed(Operation operation, FailureCode code, const std::string& message);
  void leftRoomCleanup();
  void followScene(const std::string& scene);
  void sendPing();
  void writeStreams();
  GameObject* createForRoom(const std::string& prefab, const Vec3& position, const Quat& rotation, bool sceneObject);
  GameObject* makeNetworked(const std::string& prefab, const Vec3& position, const Quat& rotation, int viewId,
                            int creator, bool sceneObject);
  int allocateViewId();
  void writeProperties(bool room, const PropertyMap& changes);
  /// An answer to the oldest unanswered own write: echoed (confirmed) or refused.
  void answerOwnWrite();
  /// Shows what the server holds with the unanswered own writes on top.
  void showOwnWrites();
  static Player toPlayer(const PlayerRecord& record, int localActor);
  template <class F>
  void notify(F&& f);

  App& app_;
  int receiveHook_ = 0;
  int sendHook_ = 0;
  int sceneListener_ = 0;
  TransportFactory makeTransport_;
  std::unique_ptr<ClientTransport> transport_;
  /// The connection's method names as this client numbered them, and as the server did.
  MethodNames callNamesUp_, callNamesDown_;

  std::string nickname_, userId_, appVersion_, region_;
  std::string identityTicket_;
  std::string sentTicket_;  ///< the one the current connection's hello carried
  bool ticketExpected_ = false;  ///< a ticket request is under way
  bool helloHeld_ = false;       ///< the transport is up and the hello waits for that request
  std::string address_;      ///< the node connected to now
  std::string homeAddress_;  ///< the one the game connected to: reconnections go there
  std::vector<std::string> entryAddresses_;  ///< the region's nodes the settings name
  size_t entryIndex_ = 0;
  bool connectTo(const std::string& address);
  /// A redirect being followed: the join the game asked for is finished on the node that holds
  /// the room (or, when that node cannot be reached, the client goes back home and the join
  /// fails). The game sees one join, as on a single server.
  struct Hop {
    std::string room, token;
    Operation operation = Operation::JoinRoom;
    bool home = false;  ///< going back after a failed hop
    std::string why;    ///< what failed, for the join failure
  };
  std::optional<Hop> hop_;
  std::vector<ClientMessage> heldSends_;  ///< sent while the hop connects
  bool rejoinLobby_ = false;  ///< the lobby was left behind on the first node
  bool quietLobby_ = false;   ///< a lobby joined again after a hop is not announced
  ClientState state_ = ClientState::Disconnected;
  ClientState stateBeforeJoin_ = ClientState::ConnectedToMasterServer;
  Operation joinOperation_ = Operation::JoinRoom;
  double joinDeadline_ = 0.0;
  bool abandonedJoin_ = false;  ///< a join given up on: its late answer is turned back
  DisconnectCause lastCause_ = DisconnectCause::None;
  DisconnectCause pendingCause_ = DisconnectCause::None;  ///< told by the server before it closed
  std::string lastMessage_, pendingMessage_;
  bool disconnectRequested_ = false;

  int appPlayers_ = 0, appRooms_ = 0;
  std::map<std::string, RoomListing> roomList_;
  std::unique_ptr<CurrentRoom> room_;
  int localActor_ = 0;
  PropertyMap localProperties_;
  mutable Player localStandIn_;
  bool masterMayExpel_ = false;
  struct OwnWrite {
    bool room;  ///< room properties, else the local player's
    PropertyMap changes;
  };
  std::deque<OwnWrite> ownWrites_;  ///< sent and not yet answered, oldest first
  PropertyMap serverRoomProperties_, serverPlayerProperties_;  ///< as the server holds them

  // server clock
  double rtt_ = 0.0;
  bool rttMeasured_ = false;
  double syncServerMs_ = 0.0;
  double syncLocalTime_ = 0.0;
  double nextPingAt_ = 0.0;
  double nextStreamAt_ = 0.0;
  double nextFlushAt_ = 0.0;

  // dispatch held while a scene the room follows is being loaded
  std::deque<ServerMessage> held_;
  std::string awaitedScene_;

  std::map<int, NetworkView*> views_;
  int nextViewNumber_ = 1;
  std::vector<RoomCallbacks*> callbacks_;
  std::vector<TransportEvent> events_;
};

}  // namespace tarrow::net

#pragma once
// Every message of the room protocol, client → server and server → client. A message is an
// opcode (its index in the variant) followed by its fields in declaration order; fields()
// lists them once for both encoding and decoding. The server stamps every relayed message
// with the sender's actor number, so nothing a client sends can speak for another.
//
// Field kinds on the wire: 32-bit integers (actor numbers, view ids, times) as zigzag
// varints, enums in one byte, call arguments in the run encoding of the stream, and a
// stream's send time as the low 16 bits of the server clock, which each receiver widens
// against its own synchronised clock. A call's method name travels once per connection
// and direction, then by its number (MethodNames.h). Hello and Bye keep the layout of
// every protocol version, so a client of any version learns that its version is turned away.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/ByteWriter.h"
#include "platform/net/Value.h"

namespace tarrow::net {

constexpr uint16_t kProtocolVersion = 3;

/// The full server timestamp (ms) whose low 16 bits are `low`, taken as the one nearest to
/// `reference`: exact while the two are less than ±32.768 s apart, across either wrap.
constexpr int32_t widenTimestamp(uint16_t low, int32_t reference) {
  auto delta = static_cast<int16_t>(static_cast<uint16_t>(low - static_cast<uint16_t>(reference)));
  return static_cast<int32_t>(static_cast<uint32_t>(reference) + static_cast<uint32_t>(static_cast<int32_t>(delta)));
}

/// Marks a remote call's method name among a message's fields: the codec sends it by its
/// number in the connection's table of names.
struct MethodName {
  std::string& text;
};

/// Reliable ordered (control, properties, calls) or unreliable sequenced (state streams).
enum class Channel : uint8_t { Reliable = 0, Stream = 1 };
constexpr int kChannelCount = 2;

/// Who receives a remote call.
enum class CallTarget : uint8_t { All, Others, AllBuffered, OthersBuffered, MasterClient };
inline bool isBuffered(CallTarget t) { return t == CallTarget::AllBuffered || t == CallTarget::OthersBuffered; }

/// Why a request was refused.
enum class FailureCode : int32_t {
  RoomExists = 1,
  RoomNotFound,
  RoomFull,
  RoomClosed,
  NoMatchingRoom,
  InvalidRequest,
  NotAllowed,
  NotInRoom,
  AlreadyInRoom,
  LimitExceeded,
  TimedOut,  ///< the client's own: no answer came in time
};

/// Why the server ends a connection.
enum class ByeReason : uint8_t {
  ServerShutdown, ServerFull, ProtocolMismatch, ProtocolError, Flooding, MessageTooLarge, HelloTimeout,
  IdentityRefused,  ///< the identity ticket was missing, forged or expired
  Replaced,         ///< the same identity connected again; the newer connection stays
  TooManyConnections,  ///< the address holds its limit of connections
};

/// What a refusal answers.
enum class Operation : uint8_t { CreateRoom, JoinRoom, JoinRandomRoom, LeaveRoom, SetProperties, Instantiate, Destroy, Call, LoadScene, Expel, FindFriends, Lobby };

enum class LeaveReason : uint8_t { Requested, Expelled };

// ---- shared records ----------------------------------------------------------------------

struct RoomSettings {
  int32_t maxPlayers = 0;       ///< 0: the server's limit
  bool isVisible = true;        ///< listed in the lobby and found by random join
  bool isOpen = true;           ///< accepts new players
  int32_t playerTtlMs = 0;      ///< how long a player who leaves stays inactive (keeps the place)
  int32_t emptyRoomTtlMs = 0;   ///< how long the room outlives its last player
  PropertyMap customProperties;
  std::vector<std::string> propertiesListedInLobby;
  bool operator==(const RoomSettings&) const = default;
  template <class F> void fields(F& f) { f(maxPlayers, isVisible, isOpen, playerTtlMs, emptyRoomTtlMs, customProperties, propertiesListedInLobby); }
};

struct PlayerRecord {
  int32_t actor = 0;
  int32_t number = 0;  ///< per-room numbering 0, 1, 2 … (lowest free when joining)
  std::string nickname;
  std::string userId;
  PropertyMap properties;
  bool active = true;
  bool operator==(const PlayerRecord&) const = default;
  template <class F> void fields(F& f) { f(actor, number, nickname, userId, properties, active); }
};

struct RoomRecord {
  std::string name;
  RoomSettings settings;
  int32_t masterActor = 0;
  std::vector<PlayerRecord> players;  ///< in actor order
  std::string scene;                  ///< last scene the master loaded for the room, empty if none
  bool operator==(const RoomRecord&) const = default;
  template <class F> void fields(F& f) { f(name, settings, masterActor, players, scene); }
};

struct RoomListing {
  std::string name;
  int32_t playerCount = 0;
  int32_t maxPlayers = 0;
  bool isOpen = true;
  bool removed = false;  ///< gone from the lobby (closed down, hidden or deleted)
  PropertyMap properties;  ///< only those listed in the lobby
  bool operator==(const RoomListing&) const = default;
  template <class F> void fields(F& f) { f(name, playerCount, maxPlayers, isOpen, removed, properties); }
};

struct FriendRecord {
  std::string userId;
  bool online = false;
  std::string room;  ///< empty when not in a room
  bool operator==(const FriendRecord&) const = default;
  template <class F> void fields(F& f) { f(userId, online, room); }
};

struct ViewUpdate {
  int32_t viewId = 0;
  Bytes data;  ///< the owner's ordered typed values
  bool operator==(const ViewUpdate&) const = default;
  template <class F> void fields(F& f) { f(viewId, data); }
};

// ---- client → server ---------------------------------------------------------------------

namespace up {
struct Hello {
  uint16_t protocol = kProtocolVersion;
  std::string appVersion, nickname, userId;
  /// The backend's identity ticket; it trails the fields every version reads, and a hello
  /// that ends before it carries none.
  std::string ticket;
  bool operator==(const Hello&) const = default;
  template <class F> void fields(F& f) { f(protocol, appVersion, nickname, userId); }
};
struct Ping {
  double clientTime = 0;  ///< echoed back in the answer
  bool operator==(const Ping&) const = default;
  template <class F> void fields(F& f) { f(clientTime); }
};
struct JoinLobby {
  bool operator==(const JoinLobby&) const = default;
  template <class F> void fields(F&) {}
};
struct LeaveLobby {
  bool operator==(const LeaveLobby&) const = default;
  template <class F> void fields(F&) {}
};
struct CreateRoom {
  std::string name;  ///< empty: the server names it
  RoomSettings settings;
  PropertyMap playerProperties;
  bool operator==(const CreateRoom&) const = default;
  template <class F> void fields(F& f) { f(name, settings, playerProperties); }
};
struct JoinRoom {
  std::string name;
  PropertyMap playerProperties;
  bool operator==(const JoinRoom&) const = default;
  template <class F> void fields(F& f) { f(name, playerProperties); }
};
struct JoinRandomRoom {
  PropertyMap filter;  ///< room properties that must match; empty: any room
  PropertyMap playerProperties;
  bool operator==(const JoinRandomRoom&) const = default;
  template <class F> void fields(F& f) { f(filter, playerProperties); }
};
struct LeaveRoom {
  bool becomeInactive = false;
  bool operator==(const LeaveRoom&) const = default;
  template <class F> void fields(F& f) { f(becomeInactive); }
};
struct SetRoomProperties {
  PropertyMap changes;
  bool operator==(const SetRoomProperties&) const = default;
  template <class F> void fields(F& f) { f(changes); }
};
struct SetPlayerProperties {
  PropertyMap changes;
  bool operator==(const SetPlayerProperties&) const = default;
  template <class F> void fields(F& f) { f(changes); }
};
struct SetRoomFlags {
  bool changeOpen = false, isOpen = true, changeVisible = false, isVisible = true;
  bool operator==(const SetRoomFlags&) const = default;
  template <class F> void fields(F& f) { f(changeOpen, isOpen, changeVisible, isVisible); }
};
struct Instantiate {
  int32_t viewId = 0;
  std::string prefab;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool sceneObject = false;  ///< owned by whoever is master
  bool operator==(const Instantiate&) const = default;
  template <class F> void fields(F& f) { f(viewId, prefab, position, rotation, sceneObject); }
};
struct Destroy {
  int32_t viewId = 0;
  bool operator==(const Destroy&) const = default;
  template <class F> void fields(F& f) { f(viewId); }
};
struct Call {
  int32_t viewId = 0;
  std::string method;
  CallTarget target = CallTarget::All;
  std::vector<Value> args;
  bool operator==(const Call&) const = default;
  template <class F> void fields(F& f) { f(viewId, MethodName{method}, target, args); }
};
struct Streams {
  uint16_t sentServerTime = 0;  ///< low 16 bits of the sender's server timestamp (ms) at writing
  std::vector<ViewUpdate> updates;
  bool operator==(const Streams&) const = default;
  template <class F> void fields(F& f) { f(sentServerTime, updates); }
};
struct LoadScene {
  std::string scene;
  bool operator==(const LoadScene&) const = default;
  template <class F> void fields(F& f) { f(scene); }
};
struct Expel {
  int32_t actor = 0;
  bool operator==(const Expel&) const = default;
  template <class F> void fields(F& f) { f(actor); }
};
struct FindFriends {
  std::vector<std::string> userIds;
  bool operator==(const FindFriends&) const = default;
  template <class F> void fields(F& f) { f(userIds); }
};
/// Takes the seat another node of the region reserved on this one (after a Redirect): the
/// join or random join the client asked for there, finished here.
struct ClaimSeat {
  std::string room;
  std::string token;
  Operation operation = Operation::JoinRoom;  ///< what the client asked for, for the refusal
  PropertyMap playerProperties;
  bool operator==(const ClaimSeat&) const = default;
  template <class F> void fields(F& f) { f(room, token, operation, playerProperties); }
};
}  // namespace up

using ClientMessage = std::variant<up::Hello, up::Ping, up::JoinLobby, up::LeaveLobby, up::CreateRoom, up::JoinRoom,
                                   up::JoinRandomRoom, up::LeaveRoom, up::SetRoomProperties, up::SetPlayerProperties,
                                   up::SetRoomFlags, up::Instantiate, up::Destroy, up::Call, up::Streams,
                                   up::LoadScene, up::Expel, up::FindFriends, up::ClaimSeat>;

// ---- server → client ---------------------------------------------------------------------

namespace down {
struct Welcome {
  uint16_t protocol = kProtocolVersion;
  int32_t serverTime = 0;  ///< server timestamp, ms
  int32_t appPlayers = 0;
  int32_t rooms = 0;
  std::string userId;  ///< as the server knows it (assigned when the hello had none)
  bool operator==(const Welcome&) const = default;
  template <class F> void fields(F& f) { f(protocol, serverTime, appPlayers, rooms, userId); }
};
struct Pong {
  double clientTime = 0;
  int32_t serverTime = 0;
  bool operator==(const Pong&) const = default;
  template <class F> void fields(F& f) { f(clientTime, serverTime); }
};
struct AppStats {
  int32_t players = 0;  ///< connected to the whole application
  int32_t rooms = 0;
  bool operator==(const AppStats&) const = default;
  template <class F> void fields(F& f) { f(players, rooms); }
};
struct LobbyJoined {
  bool operator==(const LobbyJoined&) const = default;
  template <class F> void fields(F&) {}
};
struct LobbyLeft {
  bool operator==(const LobbyLeft&) const = default;
  template <class F> void fields(F&) {}
};
struct RoomList {
  std::vector<RoomListing> rooms;  ///< the whole list on joining the lobby, changes afterwards
  bool operator==(const RoomList&) const = default;
  template <class F> void fields(F& f) { f(rooms); }
};
struct Refused {
  Operation operation = Operation::JoinRoom;
  FailureCode code = FailureCode::InvalidRequest;
  std::string message;
  bool operator==(const Refused&) const = default;
  template <class F> void fields(F& f) { f(operation, code, message); }
};
struct JoinedRoom {
  RoomRecord room;
  int32_t actor = 0;  ///< the joiner's own actor number
  bool created = false;
  bool operator==(const JoinedRoom&) const = default;
  template <class F> void fields(F& f) { f(room, actor, created); }
};
struct PlayerJoined {
  PlayerRecord player;
  bool operator==(const PlayerJoined&) const = default;
  template <class F> void fields(F& f) { f(player); }
};
struct PlayerLeft {
  int32_t actor = 0;
  bool inactive = false;  ///< keeps its place for the room's player time-to-live
  bool operator==(const PlayerLeft&) const = default;
  template <class F> void fields(F& f) { f(actor, inactive); }
};
struct RoomPropertiesChanged {
  int32_t sender = 0;
  PropertyMap changes;
  bool operator==(const RoomPropertiesChanged&) const = default;
  template <class F> void fields(F& f) { f(sender, changes); }
};
struct PlayerPropertiesChanged {
  int32_t sender = 0;
  int32_t actor = 0;
  PropertyMap changes;
  bool operator==(const PlayerPropertiesChanged&) const = default;
  template <class F> void fields(F& f) { f(sender, actor, changes); }
};
struct RoomFlagsChanged {
  bool isOpen = true, isVisible = true;
  bool operator==(const RoomFlagsChanged&) const = default;
  template <class F> void fields(F& f) { f(isOpen, isVisible); }
};
struct MasterChanged {
  int32_t actor = 0;
  bool operator==(const MasterChanged&) const = default;
  template <class F> void fields(F& f) { f(actor); }
};
struct Instantiated {
  int32_t creator = 0;
  int32_t viewId = 0;
  std::string prefab;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool sceneObject = false;
  int32_t serverTime = 0;
  bool operator==(const Instantiated&) const = default;
  template <class F> void fields(F& f) { f(creator, viewId, prefab, position, rotation, sceneObject, serverTime); }
};
struct Destroyed {
  int32_t sender = 0;
  int32_t viewId = 0;
  bool operator==(const Destroyed&) const = default;
  template <class F> void fields(F& f) { f(sender, viewId); }
};
struct Called {
  int32_t sender = 0;
  int32_t viewId = 0;
  std::string method;
  std::vector<Value> args;
  int32_t serverTime = 0;
  bool operator==(const Called&) const = default;
  template <class F> void fields(F& f) { f(sender, viewId, MethodName{method}, args, serverTime); }
};
struct Streams {
  int32_t sender = 0;
  uint16_t sentServerTime = 0;  ///< low 16 bits, as the sender wrote them (never in the future)
  std::vector<ViewUpdate> updates;
  bool operator==(const Streams&) const = default;
  template <class F> void fields(F& f) { f(sender, sentServerTime, updates); }
};
struct SceneLoaded {
  int32_t sender = 0;
  std::string scene;
  bool operator==(const SceneLoaded&) const = default;
  template <class F> void fields(F& f) { f(sender, scene); }
};
struct LeftRoom {
  LeaveReason reason = LeaveReason::Requested;
  bool operator==(const LeftRoom&) const = default;
  template <class F> void fields(F& f) { f(reason); }
};
struct FriendList {
  std::vector<FriendRecord> friends;  ///< one per asked user ID, in the order asked
  bool operator==(const FriendList&) const = default;
  template <class F> void fields(F& f) { f(friends); }
};
struct Bye {
  ByeReason reason = ByeReason::ServerShutdown;
  std::string message;
  bool operator==(const Bye&) const = default;
  template <class F> void fields(F& f) { f(reason, message); }
};
/// The room asked for lives on another node of the region: a seat is reserved there for a
/// few seconds, for this user, under `token`.
struct Redirect {
  std::string address;  ///< HOST:PORT of that node
  std::string room;
  std::string token;
  Operation operation = Operation::JoinRoom;
  bool operator==(const Redirect&) const = default;
  template <class F> void fields(F& f) { f(address, room, token, operation); }
};
}  // namespace down

using ServerMessage = std::variant<down::Welcome, down::Pong, down::AppStats, down::LobbyJoined, down::LobbyLeft,
                                   down::RoomList, down::Refused, down::JoinedRoom, down::PlayerJoined,
                                   down::PlayerLeft, down::RoomPropertiesChanged, down::PlayerPropertiesChanged,
                                   down::RoomFlagsChanged, down::MasterChanged, down::Instantiated,
                                   down::Destroyed, down::Called, down::Streams, down::SceneLoaded,
                                   down::LeftRoom, down::FriendList, down::Bye, down::Redirect>;

}  // namespace tarrow::net

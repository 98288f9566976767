#pragma once
// One room on the server: its settings and properties, its members (active, or inactive
// for the player time-to-live), the networked objects created in it and the events kept
// for players who join later.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Messages.h"

namespace tarrow::rooms {

using ConnectionId = uint32_t;
using SharedBytes = std::shared_ptr<const net::Bytes>;

/// View ids below this belong to objects placed in a scene; they are owned by the master.
constexpr int32_t kSceneViewIdLimit = 1000;
/// Instantiated views are numbered actor × this + n.
constexpr int32_t kViewIdsPerActor = 1000;

struct RoomMember {
  int32_t actor = 0;
  int32_t number = 0;
  ConnectionId connection = 0;  ///< 0 while inactive
  std::string nickname;
  std::string userId;
  std::string identity;  ///< the account behind it; only it takes an inactive place back
  net::PropertyMap properties;
  bool active = true;
  int64_t inactiveSinceMs = 0;
};

struct RoomView {
  int32_t creator = 0;
  bool sceneObject = false;  ///< follows the master
};

/// A creation or buffered call replayed to every joiner, in the order it happened.
struct BufferedEvent {
  int32_t sender = 0;
  int32_t viewId = 0;
  SharedBytes message;  ///< a creation: the same bytes for everyone
  /// A call, kept as a message: each connection hears its method name by its own number.
  std::shared_ptr<const net::down::Called> call;
};

class Room {
 public:
  Room(std::string name, std::string appVersion, net::RoomSettings settings, uint64_t order)
      : name_(std::move(name)), appVersion_(std::move(appVersion)), settings_(std::move(settings)), order_(order) {}

  const std::string& name() const { return name_; }
  const std::string& appVersion() const { return appVersion_; }
  net::RoomSettings& settings() { return settings_; }
  const net::RoomSettings& settings() const { return settings_; }
  uint64_t order() const { return order_; }

  std::map<int32_t, RoomMember>& members() { return members_; }
  const std::map<int32_t, RoomMember>& members() const { return members_; }
  RoomMember* member(int32_t actor);
  RoomMember* inactiveMember(const std::string& userId);
  /// A new member with the next actor number and the lowest free player number.
  RoomMember& addMember(ConnectionId connection, const std::string& nickname, const std::string& userId,
                        net::PropertyMap properties);
  /// Removes a member for good, with its objects and the events it left for joiners.
  void removeMember(int32_t actor);

  int playerCount() const { return static_cast<int>(members_.size()); }  ///< inactive ones keep their place
  int activeCount() const;
  bool isFull() const { return playerCount() >= settings_.maxPlayers; }
  bool listedInLobby() const { return settings_.isVisible && settings_.isOpen; }

  int32_t master() const { return master_; }
  /// Keeps the master while it is an active member, else makes the lowest active actor the
  /// master; true when that changed the master.
  bool electMaster();

  std::string& scene() { return scene_; }

  std::map<int32_t, RoomView>& views() { return views_; }
  /// The actor allowed to write a view's stream: the creator, or the master for scene objects.
  int32_t ownerOf(int32_t viewId) const;
  bool viewExists(int32_t viewId) const { return (viewId > 0 && viewId < kSceneViewIdLimit) || views_.count(viewId); }
  void removeView(int32_t viewId);

  std::vector<BufferedEvent>& buffer() { return buffer_; }

  int64_t emptySinceMs = -1;  ///< when the last active member left; -1 while someone is in
  /// The connection that created it, while that connection lasts (0 after). An empty room
  /// keeps its time-to-live only while its creator is connected.
  ConnectionId creator = 0;

  net::PlayerRecord record(const RoomMember& m) const;
  net::RoomRecord record() const;
  net::RoomListing listing(bool removed) const;

 private:
  std::string name_;
  std::string appVersion_;
  net::RoomSettings settings_;
  uint64_t order_;
  std::map<int32_t, RoomMember> members_;
  int32_t nextActor_ = 1;
  int32_t master_ = 0;
  std::string scene_;
  std::map<int32_t, RoomView> views_;
  std::vector<BufferedEvent> buffer_;
};

}  // namespace tarrow::rooms

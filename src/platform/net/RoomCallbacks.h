#pragma once
// Notifications of the room client, all delivered on the App's main thread during the
// frame's network phase. Override what you need; register with RoomClient::addCallbacks,
// or derive a component from RoomBehaviour, which registers while it is enabled.
#include <string>
#include <vector>

#include "platform/net/ClientState.h"
#include "platform/net/Messages.h"
#include "platform/net/Player.h"

namespace tarrow::net {

using FriendInfo = FriendRecord;

class RoomCallbacks {
 public:
  virtual ~RoomCallbacks() = default;
  virtual void onConnected() {}
  virtual void onConnectedToMaster() {}
  virtual void onDisconnected(DisconnectCause cause) {}
  virtual void onJoinedLobby() {}
  virtual void onLeftLobby() {}
  virtual void onRoomListUpdated(const std::vector<RoomListing>& changes) {}
  virtual void onRoomCreated() {}
  virtual void onCreateRoomFailed(FailureCode code, const std::string& message) {}
  virtual void onJoinedRoom() {}
  virtual void onJoinRoomFailed(FailureCode code, const std::string& message) {}
  virtual void onJoinRandomFailed(FailureCode code, const std::string& message) {}
  virtual void onLeftRoom() {}
  virtual void onPlayerEntered(const Player& player) {}
  /// Also when the player only became inactive (player.isInactive), and once more, with
  /// isInactive false, when an inactive player's place goes at the end of its time-to-live.
  virtual void onPlayerLeft(const Player& player) {}
  virtual void onMasterSwitched(const Player& newMaster) {}
  virtual void onRoomPropertiesChanged(const PropertyMap& changes) {}
  virtual void onPlayerPropertiesChanged(const Player& player, const PropertyMap& changes) {}
  /// The server refused one of this client's property writes; `changes` is what it asked
  /// for (room properties when `roomProperties`, else its own player's).
  virtual void onSetPropertiesFailed(const PropertyMap& changes, bool roomProperties, FailureCode code,
                                     const std::string& message) {}
  virtual void onFriendList(const std::vector<FriendInfo>& friends) {}
  /// Sent after joining and whenever a player enters or leaves.
  virtual void onPlayerNumbersChanged() {}
};

}  // namespace tarrow::net

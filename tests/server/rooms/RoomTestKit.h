#pragma once
// What the room-service tests put on their devices: a recorder of notifications, a
// networked test object ("Runner") that streams one value of every type and records the
// calls it receives, and two scenes ("Menu", and "Course" holding a master-owned clock).
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomCallbacks.h"
#include "platform/net/RoomClient.h"

namespace tarrow::rooms::test {

/// Every notification as a line: "joinedRoom", "playerEntered 2", "roomProps mod", …
/// It never unregisters: it lives as long as the network fixture, whose Apps die first.
class Recorder : public net::RoomCallbacks {
 public:
  explicit Recorder(net::RoomClient& client) { client.addCallbacks(this); }
  std::vector<std::string> lines;
  std::vector<net::FriendInfo> friends;
  std::vector<net::RoomListing> roomListChanges;
  net::DisconnectCause cause = net::DisconnectCause::None;

  bool has(const std::string& line) const;
  size_t count(const std::string& line) const;

  void onConnected() override { lines.push_back("connected"); }
  void onConnectedToMaster() override { lines.push_back("connectedToMaster"); }
  void onDisconnected(net::DisconnectCause c) override {
    cause = c;
    lines.push_back(std::string("disconnected ") + net::causeName(c));
  }
  void onJoinedLobby() override { lines.push_back("joinedLobby"); }
  void onLeftLobby() override { lines.push_back("leftLobby"); }
  void onRoomListUpdated(const std::vector<net::RoomListing>& changes) override;
  void onRoomCreated() override { lines.push_back("roomCreated"); }
  void onCreateRoomFailed(net::FailureCode code, const std::string&) override;
  void onJoinedRoom() override { lines.push_back("joinedRoom"); }
  void onJoinRoomFailed(net::FailureCode code, const std::string&) override;
  void onJoinRandomFailed(net::FailureCode code, const std::string&) override;
  void onLeftRoom() override { lines.push_back("leftRoom"); }
  void onPlayerEntered(const net::Player& p) override;
  void onPlayerLeft(const net::Player& p) override;
  void onMasterSwitched(const net::Player& p) override;
  void onRoomPropertiesChanged(const net::PropertyMap& changes) override;
  void onPlayerPropertiesChanged(const net::Player& p, const net::PropertyMap& changes) override;
  void onFriendList(const std::vector<net::FriendInfo>& list) override {
    friends = list;
    lines.push_back("friendList");
  }
};

/// One value of every stream type, written by the owner and read back by the others.
struct StreamSample {
  int16_t small = 0;
  int32_t number = 0;
  float single = 0;
  double wide = 0;
  bool flag = false;
  uint8_t byte = 0;
  std::string text;
  std::optional<std::string> maybe;
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  net::TextArray names;
  bool operator==(const StreamSample&) const = default;
};

class Runner : public Component, public net::NetworkObserver {
 public:
  StreamSample state;
  bool silent = false;  ///< write nothing
  int updatesRead = 0;
  double lastSentServerTime = 0;
  int lastSender = 0;
  std::vector<std::string> calls;  ///< "Hit 7 (1, 2, 3) go from 1"
  std::vector<bool> hitsFromMaster;  ///< sentByMaster() of each "Hit"

  void Awake() override;
  void ping(bool loud) { calls.push_back(loud ? "Ping loud" : "Ping"); }
  void onSerialize(net::StreamWriter& s) override;
  void onDeserialize(net::StreamReader& s, const net::StreamInfo& info) override;
  net::NetworkView* view() const { return getComponent<net::NetworkView>(); }
};

/// Announces itself to the room, buffered, from each creation hook: what a player's
/// nameplate does. Copies record every announcement they hear.
class Announcer : public Component {
 public:
  std::vector<std::string> heard;
  void Awake() override;
  void OnEnable() override { announce("OnEnable"); }
  void Start() override { announce("Start"); }

 private:
  void announce(const char* hook);
};

/// The master's clock on the "Course" scene object with view id 1.
class MatchClock : public Component, public net::NetworkObserver {
 public:
  double clock = 0;
  void Update() override;
  void onSerialize(net::StreamWriter& s) override { s.write(clock); }
  void onDeserialize(net::StreamReader& s, const net::StreamInfo&) override { s.read(clock); }
};

void registerKit(App& app);
/// The Runner objects this App holds, in creation order.
std::vector<Runner*> runners(App& app);

}  // namespace tarrow::rooms::test

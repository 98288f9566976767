#pragma once
// The lobby screen: the player's gateway to the room service. It connects under the stored
// nickname to the chosen region (behind a capacity gate), shows the status line, runs
// ranked matchmaking, custom, duel and training rooms with their roster, starts matches by
// a scene load the whole room follows, and keeps the friend list. One per menu scene.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lobby/mapas.h"
#include "platform/net/RoomBehaviour.h"

namespace tarrow {

class Button;
class Catalogue;
class CnCCEvents;
class InputField;
class ListFriendUI;
class PlayerListEntry;
class Text;
class avatar;
struct ModGame;
struct RoomKind;

class LobbyMainPanel : public net::RoomBehaviour {
 public:
  // ---- connection
  struct RegionButton {
    Ref<Button> button;
    std::string region;  ///< the region code the button logs in to
  };
  std::vector<RegionButton> btn_serverOnline;
  Ref<GameObject> server;  ///< the server-choice panel
  Ref<Text> infoStatus;    ///< the status line
  Ref<CnCCEvents> eventsmng;
  Ref<GameObject> btn_espectador;
  Ref<Button> btn_privado, btn_publico;  ///< friend visibility
  std::map<std::string, net::RoomListing> cachedRoomList;
  std::map<std::string, Ref<GameObject>> roomListEntries;
  bool conectado = false;  ///< the capacity gate is settled for this connection

  // ---- catalogue and selection
  Catalogue* catalogue = nullptr;  ///< the App's (modgame, modgameRankead)
  tarrow::mapas mapas;

  // ---- rooms
  Ref<GameObject> JoinRandomRoomPanel;  ///< its first child holds the count text
  Ref<GameObject> InsideRoomPanel;      ///< parent of the roster rows
  std::string playerListTemplate = "PlayerListEntry";
  std::optional<std::map<int, Ref<PlayerListEntry>>> playerListEntries;  ///< absent outside rooms
  Ref<GameObject> StartGameButton;      ///< shown only when every player is ready
  Ref<tarrow::avatar> avatars;          ///< the roster's avatar pictures
  bool LoadMap = false;                 ///< a ranked start is scheduled
  bool BoolOpenMapTraining = false;     ///< a scheduled training start was cancelled

  // ---- friends
  struct FriendsPanel {
    std::string rowTemplate = "ListFriendUI";
    Ref<InputField> addAMigo;        ///< the typed nickname
    Ref<GameObject> contentFriends;  ///< parent of the rows
  } Friends;

  // ---- tuning
  static constexpr double kButtonReleaseSeconds = 2.0;
  static constexpr double kReconnectSeconds = 30.0;
  static constexpr double kRankedStartSeconds = 3.0;
  static constexpr double kTrainingStartSeconds = 3.0;
  static constexpr double kCodeReleaseSeconds = 60.0;
  static constexpr size_t kMaxNameLength = 12;
  static constexpr int kCodeClashTries = 5;     ///< room codes drawn before a creation gives up  ///< longer nicknames become "Tarrow" + 0–98

  // ---- lifecycle
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;  ///< the capacity gate
  void LateUpdate() override;   ///< the ranked start check

  // ---- connection (buttons)
  void OnLoginButtonClicked();
  void OnLoginButtonClicked(const std::string& sv);
  void OnBackButtonClicked();
  void OnRoomListButtonClicked();
  void updateStatusConnection(const std::string& state);
  void openURL(const std::string& url);

  // ---- selection card
  void SelectMapa(int id) { mapas.SelectMapa(*catalogue, id); }
  void SelectMod(int id) { mapas.SelectMod(id); }
  void NextAndBackMapa(bool next) { mapas.NextAndBackMapa(*catalogue, next); }
  void NextAndBackMod(bool next) { mapas.NextAndBackMod(next); }

  // ---- rooms (buttons)
  void OnJoinRandomRoomButtonClicked();
  void OnCreateRoomButtonClicked();
  void OnEnterRoomButtonClicked();
  void X1Doscria();
  void MapTreining();
  void OnStartGameButtonClicked();
  void OnLeaveGameButtonClicked();
  void CancelMapTraining() { BoolOpenMapTraining = false; }
  void espectador();
  void alterarAvatar(int id);
  void kickplayer(int actor);
  bool CheckPlayersReady() const;
  void LocalPlayerPropertiesUpdated();

  // ---- friends (buttons)
  void AddFriends();
  void FriendExist();
  void addFriendRoom(const std::string& nick, Button* button);
  void RemoveFriends();
  void verificarAmigos();
  void FriendPublic();
  void FriendPrivado();

  /// The ID list a stored friend list gives the lookup ("&null" when none is stored).
  static std::vector<std::string> friendIds(const std::string& stored, bool hasList);

  // ---- room service notifications
  void onConnected() override;
  void onConnectedToMaster() override;
  void onDisconnected(net::DisconnectCause cause) override;
  void onJoinedLobby() override;
  void onLeftLobby() override;
  void onCreateRoomFailed(net::FailureCode code, const std::string& message) override;
  void onJoinRoomFailed(net::FailureCode code, const std::string& message) override;
  void onJoinRandomFailed(net::FailureCode code, const std::string& message) override;
  void onJoinedRoom() override;
  void onLeftRoom() override;
  void onPlayerEntered(const net::Player& player) override;
  void onPlayerLeft(const net::Player& player) override;
  void onMasterSwitched(const net::Player& newMaster) override;
  void onPlayerPropertiesChanged(const net::Player& player, const net::PropertyMap& changes) override;
  void onFriendList(const std::vector<net::FriendInfo>& friends) override;

 private:
  // connection
  bool applyIdentity(bool withAddfriend);
  void connectTo(const std::string& region);
  void scheduleReconnect();
  void reconnect();  ///< the 30-second attempt; a start that fails schedules the next
  void refreshStatus();
  void clearRoomList();
  void setRegionButtons(bool interactable);
  void setFriendButtons(bool publico);
  void capacityGate();
  void notice(const std::string& text);
  // rooms
  bool joinRandomOf(const RoomKind& kind);
  bool createRankedRoom();
  bool createDuelRoom();
  void requestCustomRoom();
  void spendCardOnCreatedRoom();
  void StartRankead();
  void startTraining();
  void joinedCustomRoom(const std::string& mod);
  void showCountText(GameObject* panel);
  void refreshInsideRoomCount();
  PlayerListEntry* addRosterRow(const net::Player& player, bool activebuttom);
  void clearRoster();
  void kickEveryone(bool includingSelf);
  std::string roomMod() const;
  std::optional<int> roomMapa() const;
  const ModGame* entryFor(const std::string& mod, int mapa) const;
  void publishProperties(bool withAddfriend);

  std::optional<std::string> switchingTo_;  ///< a region login waits for the old connection to close
  bool welcomed_ = false;
  const RoomKind* randomJoinFor_ = nullptr;
  struct CustomRequest {
    std::string code;  ///< the code asked for
    int size = 0;
    int clashes = 0;   ///< codes found in use so far
  };
  std::optional<CustomRequest> customRoom_;  ///< a custom room asked for, its card not yet spent  ///< the kind of room a random join in flight looks for  ///< the service accepted this connection's hello
};

}  // namespace tarrow

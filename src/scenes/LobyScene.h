#pragma once
// The menu scene "__Loby". Its screens are the screen file "screens/__Loby.json" (with the
// files it includes); the builder loads it, makes the scene's spine (hubs, the account
// controller and backend client) and lets each area wire its panels, one function per area,
// each in its own file.
#include "platform/engine/App.h"

namespace tarrow {

class Button;
class CnCCEvents;
class Conexao;
class EventConfig;
class FirstLogin;
class InfomartiveMSG;
class Network_BasePlayer;
class RewardTarrow;
class avatar;
class reward_coldown;
class teste;

/// What the builders share while the scene is put together.
struct LobyScene {
  App& app;
  GameObject* canvas = nullptr;   ///< "Canvas": every screen
  GameObject* start = nullptr;    ///< "Canvas/Start": the start screen
  GameObject* menu = nullptr;     ///< "Canvas/Menu": the main menu
  GameObject* lobby = nullptr;    ///< "Canvas/Lobby": the lobby screen
  GameObject* notices = nullptr;  ///< "Canvas/Notices": where pop-ups stack
  GameObject* character = nullptr;
  Button* playButton = nullptr;   ///< "Canvas/Start/btn_start"
  CnCCEvents* hub = nullptr;
  EventConfig* eventConfig = nullptr;
  Conexao* conexao = nullptr;
  teste* backend = nullptr;
  InfomartiveMSG* info = nullptr;
  FirstLogin* firstLogin = nullptr;
  Network_BasePlayer* player = nullptr;
  avatar* avatars = nullptr;
  RewardTarrow* reward = nullptr;  ///< every prize is granted and shown through it
  reward_coldown* chest = nullptr;  ///< the cooldown chest, opened through the rewarded advert
};

inline constexpr const char* kLobySceneName = "__Loby";

void registerLobyScene(App& app);
void buildLobyScene(App& app);

// The areas of the menu, in build order.
void addLobySpine(LobyScene& scene);
void addStartPanels(LobyScene& scene);
void addLoginPanels(LobyScene& scene);
void addHeaderPanel(LobyScene& scene);
void addRewardPanels(LobyScene& scene);
void addAccountPanels(LobyScene& scene);
void addRankPanel(LobyScene& scene);
void addMailPanel(LobyScene& scene);
void addLobbyPanels(LobyScene& scene);
void addSettingsPanel(LobyScene& scene);
/// The menu character's outfit and the profile picture (before the shop, whose slots equip).
void addOutfitPanels(LobyScene& scene);
void addShopPanels(LobyScene& scene);
/// The advertising manager and placements; the chest and free-spin buttons go through them.
void addAdsPanels(LobyScene& scene);

}  // namespace tarrow

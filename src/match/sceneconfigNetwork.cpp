#include "match/sceneconfigNetwork.h"

#include "lobby/ModGame.h"
#include "match/MatchKeys.h"
#include "match/MusicVolume.h"
#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"

namespace tarrow {

void sceneconfigNetwork::Awake() {
  // The second controller pays ranked results only on this key: a ranked room ("mod" =
  // "rankead") writes it, every other room (custom, duel, training) clears a stale one.
  auto& settings = app().settings();
  bool ranked = false;
  if (const net::CurrentRoom* room = app().shared<net::RoomClient>().room())
    if (auto it = room->customProperties.find("mod"); it != room->customProperties.end())
      ranked = modFromRoomProperty(net::valueAs<std::string>(it->second).value_or("")) == ModGame::Mod::Rakead;
  if (ranked) settings.setString(keys::rankead, "true");
  else settings.deleteKey(keys::rankead);
  applyStoredMusicVolume(app(), getComponent<AudioSource>());
}

}  // namespace tarrow

#pragma once
// One row of the inside-room roster: the player's name (coloured and badged by role), the
// colour of the player's number, the avatar, the verified badge and ready mark, and the
// expel and add-friend buttons. The local player's row publishes the row's starting
// properties and owns the ready toggle.
#include <string>
#include <vector>

#include "platform/net/RoomBehaviour.h"
#include "platform/ui/Color.h"

namespace tarrow {

class Button;
class Image;
class Text;

class PlayerListEntry : public net::RoomBehaviour {
 public:
  Ref<Text> PlayerNameText;
  Ref<Image> PlayerColorImage;
  Ref<Button> PlayerReadyButton;
  Ref<Image> PlayerReadyImage;   ///< the ready mark
  Ref<Image> verificado;         ///< verified badge
  Ref<Image> icon;               ///< avatar picture
  int ownerId = 0;               ///< actor number of the row's player
  bool isPlayerReady = false;    ///< own row only
  std::vector<std::string> avatar;  ///< avatar pictures by index
  int kickplayer = 0;            ///< actor number the expel button removes (0: none)
  Ref<Button> kick;              ///< expel button
  Ref<Button> addFriend;         ///< add-friend button
  Ref<Image> vip;                ///< role badge

  void Initialize(int playerId, const std::string& playerName, bool verify, int iconP, bool activebuttom);
  void SetPlayerReady(bool playerReady);

  void Start() override;
  void onPlayerNumbersChanged() override { refreshColor(); }

  /// The colour of a player number: 0 red … 7 white, any other black.
  static Color colorOf(int number);
  /// Name colours by role.
  static constexpr Color kVipColor{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
  static constexpr Color kStaffColor{1.0f, 0.0f, 0.0f, 1.0f};


 private:
  void refreshColor();
  void toggleReady();
};

}  // namespace tarrow

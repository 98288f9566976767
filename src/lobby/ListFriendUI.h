#pragma once
// One row of the friend panel: the friend's nickname, whether the friend is online, and the
// room the friend is in, with a button that joins that room.
#include <string>

#include "platform/engine/Component.h"

namespace tarrow {

class Button;
class CnCCEvents;
class Image;
class Text;

class ListFriendUI : public Component {
 public:
  Ref<Text> nome;      ///< the friend's nickname
  Ref<Text> rank;
  Ref<Text> online;    ///< online state
  std::string icon_1, icon_2, icon_3;
  Ref<Image> icon;
  Ref<Image> verificado;
  Ref<CnCCEvents> events;  ///< found in the scene when the row starts
  Ref<Button> btn_msg;     ///< message button
  std::string nameRoom;    ///< the room the friend is in, empty if none

  void Awake() override;  ///< the join and message buttons act on this row
  void Start() override;
  /// Joins the friend's room, unless it is the room this player last left or was expelled from.
  void conectarSala();
  void sendMsg();

  /// The row's join button: the first button among its children.
  Button* joinButton() const;

};

}  // namespace tarrow

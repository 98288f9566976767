#pragma once
// One row of the trophy ranking: name, position, trophies, medal, badge and avatar.
#include <string>

#include "platform/engine/Component.h"

namespace tarrow {

class Image;
class Text;

class ListRankUI : public Component {
 public:
  Ref<Text> nome;
  Ref<Text> rank;
  Ref<Text> trofeu;
  std::string icon_1, icon_2, icon_3;  ///< medal pictures for positions 1 to 3
  Ref<Image> icon;                     ///< the medal shown
  Ref<Image> verificado;               ///< verified badge
  Ref<Image> avatar;

  /// Positions 1 to 3 show their medal; others keep the template's.
  void setMedal(int position);

};

}  // namespace tarrow

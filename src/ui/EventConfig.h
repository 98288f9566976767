#pragma once
// The menu hub: currency notices and the request to save the profile.
#include "platform/engine/Component.h"
#include "ui/HubEvent.h"

namespace tarrow {

class EventConfig : public Component {
 public:
  HubEvent<int> updateCoins;
  HubEvent<int> updateGemas;
  HubEvent<int> updateExp;
  HubEvent<> attbd;  ///< the profile changed and should be uploaded

  void Coins(int valor) { updateCoins.raise(valor); }
  void Gemas(int valor) { updateGemas.raise(valor); }
  void Exp(int valor) { updateExp.raise(valor); }
  void refreshBD() { attbd.raise(); }
};

}  // namespace tarrow

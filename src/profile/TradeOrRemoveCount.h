#pragma once
// The take-over panel: typing an account's code makes this device use that account from
// the next start.
#include "platform/engine/Component.h"

namespace tarrow {

class CanvasGroup;
class InfomartiveMSG;
class InputField;

class TradeOrRemoveCount : public Component {
 public:
  Ref<InputField> codRecuperacao;
  Ref<CanvasGroup> painel;   ///< the panel that holds the field
  Ref<InfomartiveMSG> info;  ///< notification area

  void recuperarAcc();
};

}  // namespace tarrow

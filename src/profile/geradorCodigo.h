#pragma once
// A developer screen that makes reward codes: 10 characters, letter and digit alternating,
// drawn from the cryptographic generator since each code is worth a prize.
#include <string>

#include "platform/engine/Component.h"

namespace tarrow {

class InputField;

class geradorCodigo : public Component {
 public:
  static constexpr int kMaxCodes = 1000;  ///< per press; larger requests are refused

  Ref<InputField> resultado;   ///< the codes, one per line
  Ref<InputField> quantidade;  ///< how many codes
  int qtd = 0;

  void gerarCodigo(int id);
  /// One of the 14 letters "A" to "N".
  std::string letra() const;
  std::string makeCode() const;
};

}  // namespace tarrow

/*
 * Fills the result field with as many codes as the quantity field asks for, each built from five
 * letter and digit pairs.
 */
#include "profile/geradorCodigo.h"

#include "platform/crypto/SecureRandom.h"
#include "platform/engine/App.h"
#include "platform/ui/InputField.h"
#include "profile/BackendAnswers.h"

namespace tarrow {

std::string geradorCodigo::letra() const { return std::string(1, static_cast<char>('A' + secureRandomBelow(14))); }

std::string geradorCodigo::makeCode() const {
  std::string code;
  for (int i = 0; i < 5; ++i) {
    code += letra();
    // The digits run from 0 to 8, so a code looks like "A0N8C3B1K7".
    code += static_cast<char>('0' + secureRandomBelow(9));
  }
  return code;
}

void geradorCodigo::gerarCodigo(int id) {
  auto* out = resultado.get();
  auto* count = quantidade.get();
  if (!out || !count) return;
  // Codes still in the result field block a new batch, so they are not overwritten before being
  // copied.
  if (!out->text().empty()) {
    app().log().info("copie e limpe o resultado");
    return;
  }
  if (count->text().empty()) return;
  auto n = answers::parseDecimal(count->text());
  if (!n || *n <= 0) return;
  if (*n > kMaxCodes) {
    app().log().warningf("at most {} codes at a time", kMaxCodes);
    return;
  }
  std::string codes;
  for (int i = 0; i < *n; ++i) codes += makeCode() + "\n";
  out->setText(codes);
}

}  // namespace tarrow

#pragma once
// The value cipher of stored and backend values (trophy text, quit-trophy threshold):
// AES-256-CBC with PKCS#7 padding and one fixed IV, ASCII plain texts, standard Base64
// cipher texts. The key text (32 upper-case hex digits) and the IV text (16 decimal digits)
// are used as their ASCII bytes: 32 key bytes, 16 IV bytes.
#include <optional>
#include <string>
#include <string_view>

namespace tarrow {

class Config;

class ValueCipher {
 public:
  ValueCipher(std::string keyText, std::string ivText);
  /// Key text from "cipher.key", IV text from "cipher.iv".
  static ValueCipher fromConfig(const Config& config);

  /// The key is 32 upper-case hex digits and the IV 16 decimal digits; otherwise every
  /// operation gives nullopt.
  bool valid() const { return valid_; }

  /// Plain ASCII text → standard Base64 cipher text; nullopt for non-ASCII text or a bad key.
  std::optional<std::string> encrypt(std::string_view plain) const;
  /// nullopt on any failure: not Base64, not whole blocks, bad padding, non-ASCII result.
  std::optional<std::string> decrypt(std::string_view base64) const;

 private:
  std::string key_;
  std::string iv_;
  bool valid_ = false;
};

}  // namespace tarrow

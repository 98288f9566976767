/*
 * Turns ASCII text into Base64 cipher text and back through OpenSSL's EVP interface. Both
 * directions share one helper that processes a whole message, and the public methods add the text
 * checks around it. The constructor judges the key and IV once, and that stored result gates both
 * operations. With a fixed IV, equal plain texts give equal cipher texts under the same key.
 */
#include "platform/crypto/ValueCipher.h"

#include <algorithm>
#include <memory>

#include <openssl/evp.h>

#include "platform/crypto/Base64.h"
#include "platform/engine/Config.h"

namespace tarrow {

namespace {

constexpr size_t kKeyLength = 32;
constexpr size_t kIvLength = 16;
constexpr size_t kBlock = 16;

bool isAscii(std::string_view text) {
  // The cast matters where char is signed: byte 0x80 would otherwise be negative and pass as below
  // 0x80.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
bool isUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

/// One whole AES-256-CBC pass (PKCS#7 is EVP's default padding); nullopt on any EVP failure.
std::optional<std::string> run(bool encrypt, const std::string& key, const std::string& iv, std::string_view input) {
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  auto* k = reinterpret_cast<const unsigned char*>(key.data());
  auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  // EVP reads 32 key bytes and 16 IV bytes through bare pointers, with no length to check, so
  // callers must test valid_ first.
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1) return std::nullopt;
  // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes become 16, and 16 become 32.
  std::string out(input.size() + kBlock, '\0');
  int written = 0;
  int tail = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1)
    return std::nullopt;
  if (EVP_CipherFinal_ex(ctx.get(), o + written, &tail) != 1) return std::nullopt;  // bad padding
  out.resize(static_cast<size_t>(written + tail));
  return out;
}

}  // namespace

ValueCipher::ValueCipher(std::string keyText, std::string ivText)
    : key_(std::move(keyText)), iv_(std::move(ivText)) {
  valid_ = key_.size() == kKeyLength && iv_.size() == kIvLength &&
           std::all_of(key_.begin(), key_.end(), isUpperHex) && std::all_of(iv_.begin(), iv_.end(), isDigit);
}

ValueCipher ValueCipher::fromConfig(const Config& config) {
  return ValueCipher(config.get("cipher.key"), config.get("cipher.iv"));
}

std::optional<std::string> ValueCipher::encrypt(std::string_view plain) const {
  if (!valid_ || !isAscii(plain)) return std::nullopt;
  auto bytes = run(true, key_, iv_, plain);
  if (!bytes) return std::nullopt;
  return base64Encode(*bytes);
}

std::optional<std::string> ValueCipher::decrypt(std::string_view base64) const {
  if (!valid_) return std::nullopt;
  auto bytes = base64Decode(base64);
  // Padding gives even an empty plain text one full block, so an empty cipher text cannot come
  // from encrypt().
  if (!bytes || bytes->empty() || bytes->size() % kBlock != 0) return std::nullopt;
  auto plain = run(false, key_, iv_, *bytes);
  // A wrong key or damaged text passes the padding check now and then; the plain texts
  // are ASCII, so bytes above 0x7F mean garbage.
  if (!plain || !isAscii(*plain)) return std::nullopt;
  return plain;
}

}  // namespace tarrow

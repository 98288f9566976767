/*
 * Converts between bytes and padded Base64 text, packing three bytes or four symbols into one
 * 24-bit number. Decoding is strict: wrong lengths, foreign characters such as line breaks, and
 * misplaced padding all give nullopt, while empty text gives an empty string.
 */
#include "platform/crypto/Base64.h"

#include <array>
#include <cstdint>

namespace tarrow {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet at compile time; -1 marks characters that are not symbols.
constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr auto kDecode = makeDecodeTable();

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Going through unsigned char keeps bytes from 0x80 up from sign-extending into the neighbouring
  // bits.
  auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t n = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    // Takes six bits at a time from the top: "Man" is 0x4D616E, giving 19, 22, 5, 46, or "TWFu".
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(n >> shift) & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Missing bytes count as zero: "M" alone gives 19 and 16, then padding, so "TQ==".
    uint32_t n = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    // Only the last group may be short. Its padding adds zero bits, so the shifts below stay the
    // same: "TQ==" yields one byte, while "TR==" leaves 0x1000 in the unused bits and is rejected.
    size_t symbols = last ? 4 - padding : 4;
    uint32_t n = 0;
    for (size_t k = 0; k < 4; ++k) {
      int v = 0;
      if (k < symbols) {
        v = kDecode[static_cast<unsigned char>(text[i + k])];
        if (v < 0) return std::nullopt;  // also catches "=" anywhere but the end
      }
      n = n << 6 | static_cast<uint32_t>(v);
    }
    out += static_cast<char>(n >> 16);
    if (symbols >= 3) out += static_cast<char>(n >> 8 & 0xFF);
    if (symbols == 4) out += static_cast<char>(n & 0xFF);
    // Bits that no output byte carries must be zero, so each byte string has one encoding.
    if ((symbols == 3 && (n & 0xFF) != 0) || (symbols == 2 && (n & 0xFFFF) != 0)) return std::nullopt;
  }
  return out;
}

}  // namespace tarrow

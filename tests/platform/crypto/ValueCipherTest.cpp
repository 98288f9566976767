/*
 * Exercises a cipher that turns short ASCII texts into Base64 and back using AES-256 in CBC mode,
 * with key and IV taken from settings. Encrypting checks the form of the key and the text;
 * decrypting goes through Base64, whole blocks, padding and an ASCII check, and gives nullopt when
 * one of them fails. The same text under the same key and IV gives the same cipher text, which is
 * what lets the tests compare with fixed strings.
 */
#include "platform/crypto/ValueCipher.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/crypto/Base64.h"
#include "platform/engine/Config.h"

namespace tarrow {
namespace {

class ValueCipherTest : public ::testing::Test {
 protected:
  // The characters themselves are the bytes: 32 hex digits are used as a 32-byte key, not decoded
  // to 16, and 16 decimal digits make the IV.
  ValueCipher cipher{"0123456789ABCDEF0123456789ABCDEF", "1234567890123456"};
};

TEST_F(ValueCipherTest, MatchesAes256CbcWithTheTextsAsKeyAndIvBytes) {
  // Made with a stock AES tool from the ASCII bytes of the key and IV texts, so cipher texts
  // stored by the backend decrypt here and ours decrypt there.
  EXPECT_EQ(cipher.encrypt("12345"), "6w62X6aNicwLhHMjSRPc3w==");
  EXPECT_EQ(cipher.decrypt("4yIaAlsHCgRTY8phZDbFF7JUFeDUWooev14HxeGidtEB629921zw8afhgR4BGuFK"),
            "The quick brown fox, 57 trophies!");
}

TEST_F(ValueCipherTest, ShortTextsGiveOneBlockOf24CharactersEndingInPadding) {
  // Up to 15 characters fit one block with their padding. Its 16 bytes are five groups of three
  // and one byte over, hence 24 characters with "==" at the end.
  for (std::string_view plain : {"", "0", "57", "12345", "fifteen chars!!"}) {
    auto text = cipher.encrypt(plain);
    ASSERT_TRUE(text) << plain;
    EXPECT_EQ(text->size(), 24u) << plain;
    EXPECT_EQ(text->substr(22), "==") << plain;
    EXPECT_EQ(cipher.decrypt(*text), std::string(plain));
  }
}

TEST_F(ValueCipherTest, AsciiTextsOfAnyLengthSurviveARoundTrip) {
  std::string printable;
  for (char c = 0; c >= 0 && c < 127; ++c) printable += c;  // control characters included
  for (size_t length : {size_t{16}, size_t{17}, size_t{32}, size_t{100}, printable.size()}) {
    std::string plain = printable.substr(0, length);
    auto text = cipher.encrypt(plain);
    ASSERT_TRUE(text) << length;
    // Lengths 16 and 17 both take 32 bytes: a text that fills its block gets a whole block of
    // padding. The next line turns those 32 bytes into 11 groups, 44 characters.
    size_t cipherBytes = (length / 16 + 1) * 16;  // PKCS#7 always adds 1 to 16 bytes
    EXPECT_EQ(text->size(), (cipherBytes + 2) / 3 * 4) << length;
    EXPECT_EQ(cipher.decrypt(*text), plain) << length;
  }
}

TEST_F(ValueCipherTest, UndecodableOrGarbledCipherTextsFail) {
  const std::string good = *cipher.encrypt("The quick brown fox, 57 trophies!");
  std::string flippedLast = good;
  // The 33 characters give 48 bytes, so 64 characters without any "=". Position 58 lies in the
  // third block, whose damage garbles the padding; either replacement is still valid Base64.
  flippedLast[good.size() - 6] = flippedLast[good.size() - 6] == 'A' ? 'B' : 'A';
  std::string withNewline = good.substr(0, 20) + "\n" + good.substr(20);
  struct Case {
    const char* what;
    std::string text;
  };
  // The rows fail at different stages. The 15 bytes are proper Base64 but not a whole block, and
  // the first 24 characters of the good text decode to 18 bytes, one block and two bytes more.
  for (const Case& c : {
           Case{"empty", ""},
           Case{"not Base64", "hello world!"},
           Case{"length not a multiple of 4", good.substr(1)},
           Case{"padding in the middle", "6w62X6aN=cwLhHMjSRPc3w=="},
           Case{"white space inside", withNewline},
           Case{"URL-safe alphabet", "-_-_-_-_-_-_-_-_-_-_-_-_"},
           Case{"not whole blocks", base64Encode("fifteen bytes!!")},
           Case{"one block too few", good.substr(0, 24)},
           Case{"last block damaged", flippedLast},
           Case{"plain text that was never enciphered", "MTIzNDU="},
           Case{"trophy text that is just a number", "57"},
       }) {
    EXPECT_EQ(cipher.decrypt(c.text), std::nullopt) << c.what;
  }
  // The right text under another key or IV fails too, never giving garbage.
  ValueCipher otherKey{"FEDCBA9876543210FEDCBA9876543210", "1234567890123456"};
  ValueCipher otherIv{"0123456789ABCDEF0123456789ABCDEF", "6543210987654321"};
  EXPECT_EQ(otherKey.decrypt(good), std::nullopt);
  // Each byte of the first block changes by the XOR of the two IV bytes, and the padding at the
  // end stays intact. Both IVs are digits, so 'T' with '1' against '6' becomes 'S', still ASCII.
  // The result is therefore only required to differ from the plain text.
  auto wrongIv = otherIv.decrypt(good);  // CBC: a wrong IV garbles only the first block
  EXPECT_NE(wrongIv, "The quick brown fox, 57 trophies!");
}

TEST_F(ValueCipherTest, RandomCipherTextsGiveNothingOrAsciiNeverGarbage) {
  // The fixed seed makes each run draw the same texts, so the count below is repeatable.
  std::mt19937 random(7);
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    // One to three whole blocks, so that no text is turned down for its length and each one
    // reaches the decryption.
    std::string bytes(16 * (1 + random() % 3), '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    if (auto plain = cipher.decrypt(base64Encode(bytes))) {
      ++accepted;
      for (char ch : *plain) EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
    }
  }
  // 3000 / 256 is about 12, so 30 leaves ample room.
  EXPECT_LT(accepted, 30);  // about 1 in 256 passes the padding check; ASCII-only cuts that further
}

TEST(ValueCipherKeysTest, KeyAndIvTextsMustHaveTheirForm) {
  struct Case {
    const char* what;
    std::string key, iv;
  };
  // The key must be 32 upper-case hex digits and the IV 16 decimal digits. Letters in the IV are
  // refused even where they would be hex.
  for (const Case& c : {
           Case{"key one short", "0123456789ABCDEF0123456789ABCDE", "1234567890123456"},
           Case{"key one long", "0123456789ABCDEF0123456789ABCDEF0", "1234567890123456"},
           Case{"key in lower case", "0123456789abcdef0123456789abcdef", "1234567890123456"},
           Case{"key not hex", "0123456789ABCDEF0123456789ABCDEG", "1234567890123456"},
           Case{"IV one short", "0123456789ABCDEF0123456789ABCDEF", "123456789012345"},
           Case{"IV with letters", "0123456789ABCDEF0123456789ABCDEF", "12345678901234AB"},
           Case{"both empty", "", ""},
       }) {
    ValueCipher cipher(c.key, c.iv);
    EXPECT_FALSE(cipher.valid()) << c.what;
    // A badly formed key or IV does not throw on construction; the object exists and refuses to
    // work in both directions.
    EXPECT_EQ(cipher.encrypt("12345"), std::nullopt) << c.what;
    EXPECT_EQ(cipher.decrypt("6w62X6aNicwLhHMjSRPc3w=="), std::nullopt) << c.what;
  }
}

TEST(ValueCipherKeysTest, NonAsciiPlainTextIsRefused) {
  ValueCipher cipher{"0123456789ABCDEF0123456789ABCDEF", "1234567890123456"};
  // The accented letter is stored as bytes above 0x7F. Refusing it here matches decrypt, which
  // would not give such a text back.
  EXPECT_EQ(cipher.encrypt("troféu"), std::nullopt);
}

TEST(ValueCipherKeysTest, TheShippedSettingsHoldAUsableKeyAndIv) {
  Config config = Config::defaults();
  ValueCipher cipher = ValueCipher::fromConfig(config);
  ASSERT_TRUE(cipher.valid()) << config.get("cipher.key") << " / " << config.get("cipher.iv");
  EXPECT_EQ(cipher.decrypt(*cipher.encrypt("57")), "57");
  Config other;
  other.set("cipher.key", "FEDCBA9876543210FEDCBA9876543210");
  other.set("cipher.iv", "6543210987654321");
  EXPECT_NE(ValueCipher::fromConfig(other).encrypt("57"), cipher.encrypt("57"));  // the settings are used
}

}  // namespace
}  // namespace tarrow

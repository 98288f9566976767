/*
 * Checks that Base64 encoding and strict decoding undo each other, and that decoding gives nullopt
 * for text the encoder could not have produced.
 */
#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

namespace tarrow {
namespace {

TEST(Base64Test, MatchesTheStandardVectorsBothWays) {
  struct Case {
    std::string_view plain, encoded;
  };
  // The last case has the six-bit values 62, 63, 62, 63, which reach the two symbols outside
  // letters and digits.
  for (Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"foob", "Zm9vYg=="},
                 Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}, Case{"\xfb\xff\xbf", "+/+/"}}) {
    EXPECT_EQ(base64Encode(c.plain), c.encoded);
    EXPECT_EQ(base64Decode(c.encoded), std::string(c.plain)) << c.encoded;
  }
}

TEST(Base64Test, EveryByteValueSurvivesARoundTrip) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // The lengths leave remainders 1, 2 and 0 modulo 3, so each form of padding occurs.
  for (size_t length : {1u, 2u, 3u, 255u, 256u}) {
    std::string bytes = all.substr(256 - length);
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << length;
  }
}

TEST(Base64Test, RejectsAnythingButCanonicalStandardBase64) {
  // "Zh==" and "Zm9=" have leftover bits that are not zero. The explicit length keeps the NUL
  // inside its text.
  for (std::string_view bad : std::initializer_list<std::string_view>{"Zg=", "Zg", "Z", "Zm9vY", "Zg==Zg==", "Z===", "====", "=Zg=", "Zm=v", "Zm9v\n",
                               " Zm9v", "Zm 9v", "Zh==", "Zm9=", "-_-_", "Zm9v!", std::string_view("Zm\0v", 4),
                               "\xc3\xa7\xc3\xa7"}) {
    EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace tarrow

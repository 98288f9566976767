/*
 * Table-driven checks of two input rules: which nicknames cleanNickname accepts and which strings
 * parseInt32 reads as a number, a refusal being an empty result.
 */
#include <gtest/gtest.h>

#include "server/backend/FieldRules.h"

namespace tarrow::backend {
namespace {

TEST(FieldRules, NicknameCountsCodePointsAndRefusesBrokenUtf8) {
  // The broken sequences follow two valid letters, so a lenient count taking the bad bytes as one
  // more character would reach three and wrongly accept them.
  const std::pair<const char*, bool> cases[] = {
      {"abc", true},
      {"ab", false},
      {"çãõ", true},                        // 3 code points, 6 bytes
      {"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", true},   // 16 four-byte code points
      {"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", false},  // 17
      {"ab\xC3", false},                    // cut short
      {"ab\xE0\x80\xAF", false},            // overlong
      {"ab\xED\xA0\x80", false},            // surrogate
      {"ab\xF4\x90\x80\x80", false},        // above U+10FFFF
      {"ab\x7F", false},
      {"<b>Ana</b>", false},                 // markup, drawn by every roster
      {"Ana>", false},
      {"<3Ana", false},
  };
  for (auto [name, ok] : cases) EXPECT_EQ(cleanNickname(name).has_value(), ok) << name;
}

TEST(FieldRules, Int32AcceptsOnlyPlainDecimals) {
  EXPECT_EQ(parseInt32("-2147483648"), INT32_MIN);
  EXPECT_EQ(parseInt32("2147483647"), INT32_MAX);
  // 2147483648 is one past INT32_MAX: it must be refused, not wrapped.
  for (const char* bad : {"", "+1", "1e3", "0x10", "2147483648", "12 ", "٣"}) EXPECT_FALSE(parseInt32(bad)) << bad;
}

}  // namespace
}  // namespace tarrow::backend

/*
 * Runs nickname and recovery e-mail rules over tables of inputs and expected verdicts, with rows
 * placed on both sides of the length limits.
 */
#include <gtest/gtest.h>

#include "profile/AccountChecks.h"

namespace tarrow::test {
namespace {

TEST(AccountChecks, Nicknames) {
  // Forbidden texts match anywhere inside a nickname: "theadmin" fails because it contains "adm".
  const std::vector<std::string> forbidden = {"<", "adm", "%"};
  struct Case {
    const char* nickname;
    std::vector<std::string> forbidden;
    NicknameCheck expected;
  };
  // Length is counted in characters, with 4 as the minimum. "ção" and "joão" both take 5 bytes, so
  // a byte count could not tell the refused one from the accepted one.
  const Case cases[] = {
      {"abc", {}, NicknameCheck::TooShort},
      {"", {}, NicknameCheck::TooShort},
      {"abcd", {}, NicknameCheck::Ok},
      {"ção", {}, NicknameCheck::TooShort},  // 3 characters in 5 bytes
      {"joão", {}, NicknameCheck::Ok},
      {"a<b>c", forbidden, NicknameCheck::ForbiddenText},
      {"theadmin", forbidden, NicknameCheck::ForbiddenText},
      {"100%", forbidden, NicknameCheck::ForbiddenText},
      {"ad<", forbidden, NicknameCheck::TooShort},  // length is checked first
      {"Jogador_C4P0", forbidden, NicknameCheck::Ok},
  };
  for (const Case& c : cases) EXPECT_EQ(checkNickname(c.nickname, c.forbidden), c.expected) << c.nickname;
}

TEST(AccountChecks, RecoveryEmails) {
  struct Case {
    const char* email;
    RecoveryEmailCheck expected;
  };
  // The ForbiddenCharacter rows are long enough and have both "@" and ".", so only the "-", "'" or
  // "/" can be what rejects them.
  const Case cases[] = {
      {"a@b.com", RecoveryEmailCheck::Malformed},              // 7 characters
      {"ana@b.com", RecoveryEmailCheck::Malformed},            // 9: not longer than 9
      {"ana@bb.com", RecoveryEmailCheck::Ok},                  // 10
      {"ana.silva@example.com", RecoveryEmailCheck::Ok},
      {"ana-silva@example.com", RecoveryEmailCheck::ForbiddenCharacter},
      {"ana'--@example.com", RecoveryEmailCheck::ForbiddenCharacter},
      {"ana/silva@example.com", RecoveryEmailCheck::ForbiddenCharacter},
      {"anasilvaexample.com", RecoveryEmailCheck::Malformed},  // no "@"
      {"anasilva@examplecom", RecoveryEmailCheck::Malformed},  // no "."
      {"", RecoveryEmailCheck::Malformed},
  };
  for (const Case& c : cases) EXPECT_EQ(checkRecoveryEmail(c.email), c.expected) << c.email;
}

}  // namespace
}  // namespace tarrow::test

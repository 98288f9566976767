/*
 * Checks random codes by drawing many of them and matching their shape, since single values cannot
 * be predicted. Account codes and default nicknames come from FirstLogin, reward codes from
 * geradorCodigo. Counting distinct results as well catches a generator that is well-formed but
 * stuck on a few values.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/engine/App.h"
#include "platform/ui/InputField.h"
#include "profile/Conexao.h"
#include "profile/FirstLogin.h"
#include "profile/geradorCodigo.h"

namespace tarrow::test {
namespace {

TEST(Codes, AccountCodesFollowTheFourPatterns) {
  App app;
  auto* login = app.createObject("login")->addComponent<FirstLogin>();
  // One example for each alternative, in order: A1B2C3, ABC1D2, A1B2CD and A123B4.
  const std::regex pattern("[A-H][0-8][A-H][0-8][A-H][0-8]|[A-H]{3}[0-8][A-H][0-8]|[A-H][0-8][A-H][0-8][A-H]{2}|"
                           "[A-H][0-8]{3}[A-H][0-8]");
  std::set<std::string> seen;
  std::set<char> digits;
  for (int i = 0; i < 2000; ++i) {
    std::string code = login->randomCod();
    ASSERT_TRUE(std::regex_match(code, pattern)) << code;
    seen.insert(code);
    for (char c : code)
      if (std::isdigit(static_cast<unsigned char>(c))) digits.insert(c);
  }
  // The smallest pattern allows 8^4 * 9^2 = 331776 codes, so 2000 even draws would repeat only
  // about six times; the limit of 1900 leaves wide room for chance.
  EXPECT_GT(seen.size(), 1900u) << "codes repeat far more than chance allows";
  EXPECT_EQ(digits.size(), 9u) << "every digit 0-8 occurs, 9 never";
}

TEST(Codes, AccountCodesDoNotFollowTheDeviceSeed) {
  App a(AppOptions{.seed = 5});
  App b(AppOptions{.seed = 5});
  auto* la = a.createObject("login")->addComponent<FirstLogin>();
  auto* lb = b.createObject("login")->addComponent<FirstLogin>();
  // Eight codes are joined for each device because a single pair could match by chance.
  std::string codesA, codesB;
  for (int i = 0; i < 8; ++i) {
    codesA += la->randomCod();
    codesB += lb->randomCod();
  }
  EXPECT_NE(codesA, codesB) << "two devices with one seed must not share account codes";
}

TEST(Codes, DefaultNicknameUsesTheFirstTwelveLetters) {
  App app;
  auto* login = app.createObject("login")->addComponent<FirstLogin>();
  // The class holds twelve letters: A to H plus P, J, K and R.
  const std::regex pattern("Jogador_[A-HPJKR][0-8][A-HPJKR][0-8]");
  for (int i = 0; i < 500; ++i) {
    std::string nick = login->defaultNickname();
    ASSERT_TRUE(std::regex_match(nick, pattern)) << nick;
  }
  // Indexes 8 and 11 fall among the nickname letters, 13 gives a letter outside them, and 14
  // yields an empty string.
  EXPECT_EQ(Conexao::letra(8), "P");
  EXPECT_EQ(Conexao::letra(11), "R");
  EXPECT_EQ(Conexao::letra(13), "N");
  EXPECT_EQ(Conexao::letra(14), "");
}

TEST(Codes, TheGeneratorScreenMakesRewardCodesOnDemand) {
  App app;
  auto* screen = app.createObject("gen")->addComponent<geradorCodigo>();
  // The screen works on these two fields, so both are attached before gerarCodigo is called.
  screen->resultado = app.createObject("resultado")->addComponent<InputField>();
  screen->quantidade = app.createObject("quantidade")->addComponent<InputField>();

  screen->gerarCodigo(0);
  EXPECT_TRUE(screen->resultado->text().empty()) << "no quantity, nothing made";

  screen->quantidade->setText("25");
  screen->gerarCodigo(0);
  std::string out = screen->resultado->text();
  std::regex line("([A-N][0-8]){5}\n");
  size_t lines = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) ++lines;
  EXPECT_EQ(lines, 25u);
  // Each line is 5 pairs plus a newline, 11 characters. The regex iterator skips text that does
  // not match, so the total of 275 is what proves there is nothing between the lines.
  EXPECT_EQ(out.size(), 25u * 11u);

  screen->quantidade->setText("3");
  screen->gerarCodigo(0);
  EXPECT_EQ(screen->resultado->text(), out) << "a full result is kept until it is cleared";
  EXPECT_TRUE(app.log().contains("copie e limpe o resultado"));

  screen->resultado->setText("");
  screen->quantidade->setText("1000000");
  screen->gerarCodigo(0);
  EXPECT_TRUE(screen->resultado->text().empty()) << "an absurd quantity is refused";
}

}  // namespace
}  // namespace tarrow::test

/*
 * Follows the profile through its forms: JSON from the backend, the shared InfoPlayerNetwork
 * record, the device settings and the form fields of an upload. The fixture puts the login side
 * and the upload side on one object, and both work on the record that the App shares. The value
 * cipher and the version answer are checked as well, mainly for how they refuse bad input.
 */
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/web/JsonRecord.h"
#include "profile/Conexao.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/PlayerInfo.h"
#include "profile/StoredKeys.h"
#include "profile/teste.h"
#include "profile/versionInfo.h"

namespace tarrow::test {
namespace {

struct MenuObject : ::testing::Test {
  // Members are initialised in this order, so the App must stay first: the lines below build on
  // it.
  App app;
  GameObject* menu = app.createObject("Conexao");
  Conexao* con = menu->addComponent<Conexao>();
  teste* backend = menu->addComponent<teste>();
  InfoPlayerNetwork& profile = app.shared<InfoPlayerNetwork>();
};

TEST_F(MenuObject, ALoadedProfileFillsTheSharedRecord) {
  PlayerInfo info;
  ASSERT_TRUE(fromJson(R"({"name":"Ana","level":7,"exp":40,"ativo":"ativo","trofeus":12,"avatars":"_1_4",
      "efeito":"_2","acessorios":"_5","skins":"_3_12","money":900,"cash":15,"status":"vip","verificado":"sim",
      "guilda":"Lobos","emots":"_0","cardroom":2,"extra":"ignored"})", info));
  profile.databuyvip = "2026-01-01";
  profile.data = "banned";
  con->setUser(info, "A1B2C3", 1);
  EXPECT_EQ(profile.name, "Ana");
  EXPECT_EQ(profile.namePlayer, "Ana");
  EXPECT_EQ(profile.trofeus, 12);
  // The trophy count is held twice, as a number and as this text. The upload test sets only the
  // text and gets 21 trophies in the form.
  EXPECT_EQ(profile.irqFtbYPFF4QE, "12");
  EXPECT_EQ(profile.level, 7);
  EXPECT_EQ(profile.exp, 40);
  EXPECT_EQ(profile.skins, "_3_12");
  EXPECT_EQ(profile.emoji, "_0");
  EXPECT_EQ(profile.efeitos, "_2");
  EXPECT_EQ(profile.cardRoom, 2);
  EXPECT_EQ(profile.selected_Avatar, 1);
  EXPECT_EQ(profile.status, "vip");
  EXPECT_EQ(profile.databuyvip, "2026-01-01") << "login never overwrites it";
  EXPECT_EQ(profile.data, "banned");
  EXPECT_EQ(app.settings().getString(keys::name), "Ana");
}

TEST_F(MenuObject, EmptyListsAndStatusAreUploadedAsUnderscore) {
  app.settings().setString(keys::cod, "A1B2C3");
  profile.skins = "_3";
  profile.level = 4;
  profile.irqFtbYPFF4QE = "21";
  profile.cardRoom = 1;
  backend->verificarString();
  FormFields expected = {{"cod", "A1B2C3"}, {"level", "4"},     {"exp", "0"},    {"acessorios", "_"},
                         {"skins", "_3"},   {"avatars", "_"},   {"selected_Avatar", "0"},
                         {"cash", "0"},     {"money", "0"},     {"trofeus", "21"}, {"emots", "_"},
                         {"cardroom", "1"}, {"status", "_"},    {"efeito", "_"},  {"saveCount", "0"}};
  EXPECT_EQ(backend->uploadFields(), expected);
  EXPECT_EQ(profile.guilda, "") << "only the item lists and status are normalised";
}

TEST_F(MenuObject, TheValueCipherRoundTripsAndRefusesDamagedText) {
  for (const std::string plain : {"0", "57", "hello world", "a longer text of more than one block"}) {
    auto sealed = con->AESEncryption(plain);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(con->AESDecryption(*sealed), plain);
    // Fewer than 16 bytes fill one 16-byte block, and 16 = 5 * 3 + 1 bytes make 24 base64
    // characters ending in "==".
    if (plain.size() < 16) {
      EXPECT_EQ(sealed->size(), 24u);
      EXPECT_EQ(sealed->substr(22), "==");
    }
  }
  EXPECT_FALSE(con->AESDecryption("not base64!"));
  // Valid base64, but it holds two bytes, which is no whole cipher block.
  EXPECT_FALSE(con->AESDecryption("abc="));
}

TEST_F(MenuObject, VersionAnswersParseByKey) {
  versionInfo v;
  ASSERT_TRUE(fromJson(R"({"version":"1.4","maxPlayers":"500","msg":"ola","demoVersion":"1.5"})", v));
  EXPECT_EQ(v.version, "1.4");
  EXPECT_EQ(v.maxPlayers, "500");
  EXPECT_EQ(v.demoVersion, "1.5");
  versionInfo wrong;
  EXPECT_FALSE(fromJson("<br />", wrong));
  EXPECT_EQ(wrong.version, "");
}

}  // namespace
}  // namespace tarrow::test

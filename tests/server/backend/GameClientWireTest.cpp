// The game's own web client (libcurl multipart and URL-encoded posts) against the backend:
// what it sends is what the backend reads, and success or failure lands as the game expects.
#include <nlohmann/json.hpp>

#include "BackendFixture.h"
#include "platform/engine/App.h"
#include "platform/web/WebClient.h"

namespace tarrow::backend::testing {
namespace {

class GameClientWire : public BackendTest {
 protected:
  WebResponse await(const Completion<WebResponse>& c) {
    EXPECT_TRUE(device->runUntil([&] { return c.done(); }, 30.0));
    return c.done() ? c.value() : WebResponse{};
  }
  std::string url(const std::string& file) { return server().baseUrl() + file; }
  WebClient& web() { return device->shared<WebClient>(); }
  void TearDown() override {
    device.reset();  // closes its keep-alive connections before the server stops
    BackendTest::TearDown();
  }

  std::unique_ptr<App> device = std::make_unique<App>();
};

TEST_P(GameClientWire, RegistrationLoadAndUploadAsTheGameSendsThem) {
  auto created = await(web().postMultipart(url("newUser.php"), {{"cod", "ABC123"}, {"name", "Jogador_C4P0"}}));
  EXPECT_TRUE(created.ok);
  // A second registration with the same code is a failure to the game, so it stores nothing.
  EXPECT_FALSE(await(web().postMultipart(url("newUser.php"), {{"cod", "ABC123"}, {"name", "Outro"}})).ok);

  auto uploaded = await(web().postMultipart(
      url("updateUser.php"), {{"cod", "ABC123"}, {"level", "3"}, {"exp", "10"}, {"acessorios", "_"}, {"skins", "_5"},
                              {"avatars", "_"}, {"selected_Avatar", "1"}, {"cash", "20"}, {"money", "300"},
                              {"trofeus", "6"}, {"emots", "_"}, {"cardroom", "0"}, {"status", "_"}, {"efeito", "_"}}));
  EXPECT_TRUE(uploaded.ok);

  auto loaded = await(web().postMultipart(url("user.php"), {{"cod", "ABC123"}}));
  ASSERT_TRUE(loaded.ok);
  auto info = nlohmann::json::parse(loaded.body);
  EXPECT_EQ(info["name"], "Jogador_C4P0");
  EXPECT_EQ(info["money"], 300);
  EXPECT_EQ(info["skins"], "_5");
  EXPECT_EQ(info["trofeus"], 6);
}

TEST_P(GameClientWire, UrlEncodedFieldsArriveByteForByte) {
  registerAccount("ABC123", "Jogador");
  giveNicknameCards("ABC123");
  const std::string nick = "a+b&c=ç %";
  EXPECT_EQ(await(web().postForm(url("tradeNick.php"), {{"cod", "ABC123"}, {"name", nick}})).body, "true");
  EXPECT_EQ(account("ABC123").name, nick);
  ASSERT_TRUE(store().addMail("ABC123", {"Equipe", "Oi", "Olá"}));
  EXPECT_EQ(await(web().postForm(url("correio.php"), {{"name", nick}})).body, "Olá%Oi%Equipe");
  EXPECT_EQ(await(web().get(url("rank.php?cod=ABC123"))).body, R"({"posicao":"0"})");
}

TEST_P(GameClientWire, AnUploadThatWasNotStoredIsAFailureToTheGame) {
  registerAccount("ABC123", "Jogador");
  database().script("DROP TABLE mail; DROP TABLE account_redemptions; DROP TABLE reward_codes; DROP TABLE accounts");
  auto upload = await(web().postMultipart(url("updateUser.php"), {{"cod", "ABC123"}, {"money", "1"}}));
  EXPECT_FALSE(upload.ok);
  auto redeem = await(web().postMultipart(url("getCod.php"), {{"cod", "A1A1A1A1A1"}, {"name", "Jogador"}}));
  EXPECT_TRUE(redeem.ok);  // delivered, so the game sees the script-fault text
  EXPECT_NE(redeem.body.find("<br />"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, GameClientWire, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing

// Registration, profile load and profile upload, as the client sends and reads them.
#include <nlohmann/json.hpp>

#include "BackendFixture.h"

namespace tarrow::backend::testing {
namespace {

using Json = nlohmann::json;

// Each test sends the client's multipart requests to the backend and checks the outcome twice
// over: in the JSON that user.php returns through load(), and in the stored record through
// account() or store(), which also shows fields the reply leaves out.
class ProfileEndpoints : public BackendTest {
 protected:
  // Parses with exceptions turned off, so a body that is not JSON becomes a discarded value, for
  // which is_object() is false. Every caller also relies on the status check here: an unknown or
  // suspended code must still answer 200.
  Json load(const std::string& code) {
    auto a = postMultipart("user.php", {{"cod", code}});
    EXPECT_EQ(a.status, 200);
    return Json::parse(a.body, nullptr, false);
  }
};

TEST_P(ProfileEndpoints, NewAccountLoadsWithStartingValuesAndTheClientsTypes) {
  registerAccount("ABC123", "Jogador_C4P0");
  Json info = load("ABC123");
  ASSERT_TRUE(info.is_object());
  // Comparing the whole object makes a missing or an extra key fail too. The library compares
  // numbers by value, so 0.0 would equal 0 here; that is why the loop below checks the integer
  // type separately.
  EXPECT_EQ(info, Json::parse(R"({"name":"Jogador_C4P0","level":1,"exp":0,"ativo":"ativo","trofeus":0,
      "avatars":"_","efeito":"_","acessorios":"_","skins":"_","money":0,"cash":0,"status":"",
      "verificado":"nao","guilda":"","emots":"_","cardroom":0,"saveCount":0,"cartaoNick":0})"));
  // Integers where the client reads integers, strings where it reads strings.
  for (const char* key : {"level", "exp", "trofeus", "money", "cash", "cardroom", "saveCount", "cartaoNick"})
    EXPECT_TRUE(info[key].is_number_integer()) << key;
}

TEST_P(ProfileEndpoints, UnknownCodeAnswersNoName) {
  // A well-formed code nobody registered, an empty one, a lower-case one and an SQL fragment must
  // all look alike to the client: an object without "name", which is the only sign of a miss.
  for (const char* code : {"ZZZ999", "", "abc", "'; DROP TABLE accounts; --"}) {
    Json info = load(code);
    EXPECT_TRUE(info.is_object()) << code;
    EXPECT_FALSE(info.contains("name")) << code;
  }
}

TEST_P(ProfileEndpoints, RegistrationRefusesACodeAlreadyTaken) {
  registerAccount("ABC123", "Primeiro");
  auto again = postMultipart("newUser.php", {{"cod", "ABC123"}, {"name", "Segundo"}});
  EXPECT_EQ(again.status, 409);  // an error status: the device does not store someone else's code
  // The nickname read back shows that the refused registration did not overwrite the first one.
  EXPECT_EQ(load("ABC123")["name"], "Primeiro");
}

TEST_P(ProfileEndpoints, ARegistrationRetriedWithTheSameCodeAndNicknameSucceedsAnotherCodeDoesNot) {
  // The first answer was lost on the way: the device sends the same registration again.
  registerAccount("ABC123", "Primeiro");
  auto retry = postMultipart("newUser.php", {{"cod", "ABC123"}, {"name", "Primeiro"}});
  EXPECT_EQ(retry.status, 200) << retry.body;
  EXPECT_EQ(retry.body, "1");
  // A taken nickname under a new code is a conflict, not a retry, and the next line shows that
  // nicknames are compared without regard to case.
  EXPECT_EQ(postMultipart("newUser.php", {{"cod", "XYZ789"}, {"name", "Primeiro"}}).status, 409);
  EXPECT_EQ(postMultipart("newUser.php", {{"cod", "XYZ789"}, {"name", "PRIMEIRO"}}).status, 409);
  EXPECT_FALSE(store().findAccount("XYZ789"));
  EXPECT_EQ(load("ABC123")["name"], "Primeiro");
}

TEST_P(ProfileEndpoints, RegistrationRefusesBadFields) {
  // The reason is printed when a case fails, since several cases share the same code and differ
  // only in the nickname.
  const struct {
    Fields fields;
    const char* why;
  } cases[] = {
      {{{"name", "Jogador"}}, "no code"},
      {{{"cod", "ABC123"}}, "no name"},
      {{{"cod", "abc123"}, {"name", "Jogador"}}, "lower-case code"},
      {{{"cod", "ABC12"}, {"name", "Jogador"}}, "short code"},
      {{{"cod", "ABC1234"}, {"name", "Jogador"}}, "long code"},
      {{{"cod", "AB'123"}, {"name", "Jogador"}}, "quote in code"},
      {{{"cod", "ABC123"}, {"name", "ab"}}, "nickname too short"},
      {{{"cod", "ABC123"}, {"name", "   "}}, "blank nickname"},
      {{{"cod", "ABC123"}, {"name", "abcdefghijklmnopq"}}, "nickname of 17"},
      {{{"cod", "ABC123"}, {"name", "Jog\tador"}}, "control character"},
      {{{"cod", "ABC123"}, {"name", "Jog\xC3("}}, "broken UTF-8"},
      {{{"cod", "ABC123"}, {"name", "Jog\xC0\xAF"}}, "overlong UTF-8"},
      {{{"cod", "ABC123"}, {"name", "<color=red>Jog"}}, "markup in the nickname"},
  };
  // Bad input is 400, distinct from the 409 for a taken code or nickname. The limits are probed
  // from outside, with 2 and 17 characters. In the broken UTF-8 case 0xC3 opens a two-byte
  // sequence that "(" cannot continue; 0xC0 0xAF is a two-byte spelling of "/", which UTF-8
  // forbids.
  for (const auto& c : cases) EXPECT_EQ(postMultipart("newUser.php", c.fields).status, 400) << c.why;
  EXPECT_FALSE(store().findAccount("ABC123"));
}

TEST_P(ProfileEndpoints, NicknamesKeepHostileAndNonAsciiTextIntact) {
  // The names cover SQL quoting, multi-byte letters, characters of four bytes each, and the quote
  // and backslash that JSON must escape. They are compared after parsing, so a slip in either
  // storing or escaping shows up.
  const std::pair<const char*, const char*> cases[] = {
      {"AAA111", "x'); DROP--"}, {"AAA112", "Ção_Ünïcødé"}, {"AAA113", "😀😀😀"}, {"AAA114", "a\"b\\c%|{["}};
  for (auto [code, name] : cases) {
    registerAccount(code, name);
    EXPECT_EQ(load(code)["name"], name);
  }
  registerAccount("AAA115", "  Espaços  ");
  EXPECT_EQ(load("AAA115")["name"], "Espaços");  // trimmed
}

TEST_P(ProfileEndpoints, UploadWritesEveryFieldTheClientSends) {
  registerAccount("ABC123", "Jogador");
  // Apart from status, each value differs from the one a new account starts with, so a field the
  // backend dropped cannot pass by chance.
  auto a = postMultipart("updateUser.php", {{"cod", "ABC123"}, {"level", "2"}, {"exp", "42"},
                                            {"acessorios", "_1_2"}, {"skins", "_3_12"}, {"avatars", "_4"},
                                            {"selected_Avatar", "4"}, {"cash", "150"}, {"money", "20"},
                                            {"trofeus", "57"}, {"emots", "_0_5"}, {"cardroom", "3"},
                                            {"status", "_"}, {"efeito", "_9"}});
  ASSERT_EQ(a.status, 200) << a.body;
  Json info = load("ABC123");
  EXPECT_EQ(info["level"], 2);
  EXPECT_EQ(info["exp"], 42);
  EXPECT_EQ(info["acessorios"], "_1_2");
  EXPECT_EQ(info["skins"], "_3_12");
  EXPECT_EQ(info["avatars"], "_4");
  EXPECT_EQ(info["cash"], 150);
  EXPECT_EQ(info["money"], 20);
  EXPECT_EQ(info["trofeus"], 57);
  EXPECT_EQ(info["emots"], "_0_5");
  EXPECT_EQ(info["cardroom"], 3);
  EXPECT_EQ(info["efeito"], "_9");
  // The profile reply has no key for the selected avatar, so it is read from the stored account.
  EXPECT_EQ(account("ABC123").selectedAvatar, 4);
}

TEST_P(ProfileEndpoints, UploadTouchesOnlyTheGivenAccountAndFields) {
  registerAccount("AAA111", "Ana");
  registerAccount("BBB222", "Bia");
  ASSERT_EQ(postMultipart("updateUser.php", {{"cod", "AAA111"}, {"money", "500"}, {"skins", "_1"}}).status, 200);
  // This second upload leaves out money and skins. They must stay 500 and "_1", because an absent
  // field means unchanged, not reset to its starting value.
  ASSERT_EQ(postMultipart("updateUser.php", {{"cod", "AAA111"}, {"cash", "9"}}).status, 200);
  Account ana = account("AAA111"), bia = account("BBB222");
  EXPECT_EQ(ana.money, 500);
  EXPECT_EQ(ana.skins, "_1");
  EXPECT_EQ(ana.cash, 9);
  EXPECT_EQ(ana.level, 1);
  EXPECT_EQ(bia.money, 0);
  EXPECT_EQ(bia.skins, "_");
}

TEST_P(ProfileEndpoints, UploadedRoleIsIgnored) {
  registerAccount("ABC123", "Jogador");
  // The upload is accepted rather than refused, and only the role in it is dropped, so a client
  // that sends status along with other fields can still save.
  ASSERT_EQ(postMultipart("updateUser.php", {{"cod", "ABC123"}, {"status", "adm"}}).status, 200);
  EXPECT_EQ(load("ABC123")["status"], "");
}

TEST_P(ProfileEndpoints, UploadRefusesFieldsThatAreNotDecimalIntegers) {
  registerAccount("ABC123", "Jogador");
  // Numbers must fit a signed 32-bit integer: 2147483648 is one more than the largest. Empty text
  // and a leading space are refused as well, not read as 0 or 3.
  const std::pair<const char*, const char*> cases[] = {
      {"level", "abc"},     {"exp", "1.5"},     {"money", "99999999999"}, {"cash", ""},
      {"trofeus", "Zm9vYmFy=="}, {"cardroom", " 3"}, {"selected_Avatar", "2147483648"}};
  for (auto [name, value] : cases) {
    // The valid skins value comes before the bad field, so storing fields one by one as they are
    // read would leave "_1" behind and fail the check after the loop.
    auto a = postMultipart("updateUser.php", {{"cod", "ABC123"}, {"skins", "_1"}, {name, value}});
    EXPECT_EQ(a.status, 400) << name << "=" << value;
  }
  EXPECT_EQ(account("ABC123").skins, "_");  // a refused upload changes nothing
}

TEST_P(ProfileEndpoints, UploadStoresHostileListTextAsGiven) {
  registerAccount("ABC123", "Jogador");
  const std::string hostile = "_1'); DELETE FROM accounts; --_ção";
  ASSERT_EQ(postMultipart("updateUser.php", {{"cod", "ABC123"}, {"skins", hostile}, {"efeito", "😀"}}).status, 200);
  EXPECT_EQ(load("ABC123")["skins"], hostile);
  EXPECT_EQ(load("ABC123")["efeito"], "😀");
}

TEST_P(ProfileEndpoints, UploadForUnknownOrSuspendedAccountFails) {
  // Three different refusals: 404 for a code nobody has, 400 for a request without a code, and 403
  // further down for a suspended account.
  EXPECT_EQ(postMultipart("updateUser.php", {{"cod", "ZZZ999"}, {"money", "5"}}).status, 404);
  EXPECT_EQ(postMultipart("updateUser.php", {{"money", "5"}}).status, 400);
  registerAccount("ABC123", "Jogador");
  ASSERT_TRUE(store().setSuspended("ABC123", true));
  EXPECT_EQ(postMultipart("updateUser.php", {{"cod", "ABC123"}, {"money", "5"}}).status, 403);
  // A suspended account can still be loaded. The client learns of the suspension from "ativo", not
  // from an error status.
  EXPECT_EQ(load("ABC123")["ativo"], "banido");
  EXPECT_EQ(account("ABC123").money, 0);
}

// Runs every test above once per store kind, so both databases have to give the same answers.
INSTANTIATE_TEST_SUITE_P(Stores, ProfileEndpoints, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing

/*
 * Takes accounts through registration, email linking, recovery, take-over by code and the paid
 * change of nickname, using the menu's own buttons against a backend that lives as long as the
 * test. Several Devices can share that backend, so one account can be seen from a second phone or
 * after a restart. A restart is played by saving the settings to a file, dropping the Device and
 * opening another on the same file. Outcomes are read on both sides, in the device's notices and
 * settings and in the backend's store.
 */
#include <gtest/gtest.h>

#include <regex>

#include "MenuHarness.h"
#include "economy/Network_BasePlayer.h"
#include "platform/ui/CanvasGroup.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/StoredKeys.h"

namespace tarrow::test {
namespace {

struct Accounts : ::testing::Test {
  LiveBackend backend;
  // The test's name is part of the path, which keeps the settings files of different tests apart.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("tarrow-accounts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());

  Accounts() { std::filesystem::create_directories(dir); }
  ~Accounts() override {
    std::error_code ignored;
    // The overload with an error code does not throw, which matters in a destructor: a directory
    // that cannot be removed must not end the test run.
    std::filesystem::remove_all(dir, ignored);
  }
  /// A device logged in to the account, terms accepted before.
  std::unique_ptr<Device> loggedIn(const std::string& name, const std::string& code,
                                   const std::filesystem::path& settings = {}) {
    // Passing a settings path lets a later Device opened on the same file carry on as the same
    // phone.
    auto d = std::make_unique<Device>(backend, name, settings);
    acceptTermsBefore(d->app());
    d->app().settings().setString(keys::cod, code);
    d->openMenu();
    // A failure here is reported but does not stop the test; the device is returned either way.
    EXPECT_TRUE(d->shown("Canvas/Menu")) << name << " logged in";
    return d;
  }
  static bool hasNotice(Device& d, const std::string& notice) {
    // Searches the notices the device has collected, not just the newest, so a match does not tell
    // which click raised it.
    auto all = d.notices();
    return std::find(all.begin(), all.end(), notice) != all.end();
  }
};

TEST_F(Accounts, RegistrationRefusesShortAndForbiddenNicknamesWithoutARequest) {
  Device d(backend, "fresh");
  acceptTermsBefore(d.app());
  d.openMenu();
  d.click("Canvas/Start/btn_start");
  struct Case {
    const char* nickname;
    const char* notice;
  };
  // The first name has only three characters. The second has five, which is long enough, so it is
  // refused for its angle brackets alone.
  for (const Case& c : {Case{"abc", "Erro!|Apelido muito Curto"}, Case{"ab<b>", "Erro!|Nome possui caracters invalido"}}) {
    d.type("Canvas/CanvasLogin/InputName", c.nickname);
    d.click("Canvas/CanvasLogin/btn_criar");
    d.settle();
    EXPECT_TRUE(hasNotice(d, c.notice)) << c.nickname;
  }
  EXPECT_FALSE(d.app().settings().hasKey(keys::cod));
  EXPECT_TRUE(backend.store().ranking(10).empty()) << "no account was made";
}

TEST_F(Accounts, RecoveryByEmailOnASecondDevice) {
  backend.addAccount("B2C3D4", "Gabi", 30);
  auto first = loggedIn("phone", "B2C3D4");
  first->click("Canvas/Menu/btn_abrirVincular");
  first->type("Canvas/Menu/VincularEmail/vincularEmail", "gabi.souza@example.com");
  first->click("Canvas/Menu/VincularEmail/btn_vincular");
  first->settle();
  EXPECT_TRUE(hasNotice(*first, "Parabéns!|Email Vinculado"));
  EXPECT_EQ(first->app().settings().getString(keys::emailvinculado), "gabi.souza@example.com");
  EXPECT_TRUE(first->object("Canvas/Menu/VincularEmail/vincularEmail")->getComponent<InputField>()->readOnly());

  first->click("Canvas/Menu/VincularEmail/btn_vincular");
  // There is no settle before this check: the notice is raised within the click, without waiting
  // for the backend.
  EXPECT_TRUE(hasNotice(*first, "Error!|Esta conta já esta vinculada.")) << "a second link is refused on the device";

  Device second(backend, "tablet");
  acceptTermsBefore(second.app());
  second.openMenu();
  second.click("Canvas/Start/btn_abrirRecuperacao");
  second.type("Canvas/Start/Recuperacao/EmailRecuepracao", "gabi.souza@example.com");
  second.click("Canvas/Start/Recuperacao/btn_codigoRecup");
  second.settle();
  EXPECT_TRUE(hasNotice(second, "Sucesso|Codigo de Verificação Enviado!"));
  EXPECT_EQ(second.app().settings().getString(keys::SendCOD), "true");
  EXPECT_TRUE(second.shown("Canvas/Start/Recuperacao/codRecuepracao"));
  // Once a code has been sent, the field for it takes the place of the request button.
  EXPECT_FALSE(second.shown("Canvas/Start/Recuperacao/btn_codigoRecup"));

  auto mail = backend.store().outbox(false);
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0].to, "gabi.souza@example.com");
  std::smatch found;
  // Matches the first run of six characters from A to H and 0 to 8. Only capitals count, so
  // ordinary lower-case words in the mail are passed over.
  ASSERT_TRUE(std::regex_search(mail[0].body, found, std::regex("([A-H0-8]{6})"))) << mail[0].body;

  second.type("Canvas/Start/Recuperacao/codRecuepracao", found[1]);
  second.click("Canvas/Start/Recuperacao/btn_recuperacao");
  ASSERT_TRUE(second.waitFor([&] { return second.shown("Canvas/Menu"); }));
  EXPECT_EQ(second.app().settings().getString(keys::cod), "B2C3D4");
  EXPECT_EQ(second.text("Canvas/Menu/UI_Config/TXT_Nick"), "Gabi");
  EXPECT_EQ(second.app().shared<InfoPlayerNetwork>().trofeus, 30);
}

TEST_F(Accounts, RecoveryCodeRequestsAreCheckedOnTheDevice) {
  Device d(backend, "tablet");
  acceptTermsBefore(d.app());
  d.openMenu();
  d.click("Canvas/Start/btn_abrirRecuperacao");
  struct Case {
    const char* email;
    const char* notice;
  };
  // The last two addresses differ only in the hyphen and the dot, which shows that the hyphen is
  // what the device refuses. The last one gets the success notice although no account has it, so
  // the notice does not reveal which addresses are known.
  const Case cases[] = {
      {"a@b.com", "Error!|Email Invalido"},
      {"ana-souza@example.com", "Error!|Email Invalido"},
      {"ana.souza@example.com", "Sucesso|Codigo de Verificação Enviado!"},
  };
  for (const Case& c : cases) {
    d.type("Canvas/Start/Recuperacao/EmailRecuepracao", c.email);
    d.click("Canvas/Start/Recuperacao/btn_codigoRecup");
    d.settle();
    EXPECT_TRUE(hasNotice(d, c.notice)) << c.email;
  }
  // Back in the menu later, the request button is offered again, but the device asked once already.
  d.openMenu();
  d.click("Canvas/Start/btn_abrirRecuperacao");
  d.type("Canvas/Start/Recuperacao/EmailRecuepracao", "outra.pessoa@example.com");
  d.click("Canvas/Start/Recuperacao/btn_codigoRecup");
  // Checked without settle, since the device refuses by itself: its note of the first request is
  // kept in the settings and outlasts the reopened menu.
  EXPECT_TRUE(hasNotice(d, "Error!|Codigo de Recuperação já Enviado"));
  EXPECT_TRUE(backend.store().outbox(false).empty()) << "no account has these addresses: nothing is mailed";
}

TEST_F(Accounts, AWrongRecoveryCodeChangesNothing) {
  backend.addAccount("B2C3D4", "Gabi");
  ASSERT_EQ(backend.store().linkEmail("B2C3D4", "gabi.souza@example.com"), backend::LinkResult::Linked);
  Device d(backend, "tablet");
  acceptTermsBefore(d.app());
  d.openMenu();
  // True here means that the recovery steps could be carried out, not that they succeeded. The
  // code has the form of a real one, so it is the backend that has to turn it down.
  EXPECT_TRUE(d.tryRecoveryByEmail("gabi.souza@example.com", "H8H8H8"));
  EXPECT_FALSE(d.app().settings().hasKey(keys::cod));
  EXPECT_FALSE(d.shown("Canvas/Menu"));
}

TEST_F(Accounts, TakeOverByCodeTakesEffectAtTheNextStart) {
  backend.addAccount("C3D4E5", "Hugo", 9);
  backend.addAccount("D4E5F6", "Iris");
  auto settingsFile = dir / "device.settings";
  {
    auto d = loggedIn("phone", "D4E5F6", settingsFile);
    d->click("Canvas/Menu/btn_trocarConta");  // back to the start screen
    d->click("Canvas/Start/outraconta");
    ASSERT_TRUE(d->shown("Canvas/Start/canvas_chave"));
    d->click("Canvas/Start/canvas_chave/btn_recuperarAcc");  // empty code: nothing happens
    EXPECT_EQ(d->app().settings().getString(keys::cod), "D4E5F6");
    d->type("Canvas/Start/canvas_chave/codRecuperacao", "C3D4E5");
    d->click("Canvas/Start/canvas_chave/btn_recuperarAcc");
    // The new code is stored at once, but the loaded profile is not replaced, which is why the
    // nickname check below still finds "Iris".
    EXPECT_EQ(d->app().settings().getString(keys::cod), "C3D4E5");
    EXPECT_EQ(d->app().settings().getString(keys::recupercao), "sim");
    EXPECT_TRUE(hasNotice(*d, "Servidor|Recuperacao feita, reinicie o Jogo."));
    // The panel is locked after a take-over, so no second code can be entered before the restart.
    EXPECT_FALSE(d->object("Canvas/Start/canvas_chave")->getComponent<CanvasGroup>()->interactable());
    EXPECT_EQ(d->text("Canvas/Menu/UI_Config/TXT_Nick"), "Iris") << "the old profile stays until a restart";
    // The restarted device knows only what is in the file, so the new code has to be written
    // before this device goes.
    d->app().settings().save();
  }
  // The terms are not accepted again here: that was saved with the other settings.
  Device restarted(backend, "phone", settingsFile);
  restarted.openMenu();
  EXPECT_EQ(restarted.text("Canvas/Menu/UI_Config/TXT_Nick"), "Hugo");
  EXPECT_EQ(restarted.app().shared<InfoPlayerNetwork>().trofeus, 9);
}

TEST_F(Accounts, NicknameChange) {
  backend.addAccount("E5F6G7", "Joana");
  backend.addAccount("F6G7H8", "Kaio");
  const int card = 250;  // the nickname card's price in gems
  // With 249 gems the player is one short, so the click must neither take gems nor open the panel.
  backend.store().uploadProfile("E5F6G7", {.cash = card - 1});
  auto d = loggedIn("phone", "E5F6G7");
  d->click("Canvas/Menu/btn_abrirTradeNick");
  d->settle();
  EXPECT_FALSE(d->shown("Canvas/Menu/TradeNick")) << "the rename panel opens only with a paid card";
  EXPECT_FALSE(d->tryType("Canvas/Menu/TradeNick/InputNewNick", "Kaio"));

  // Raises the balance only in the store. The next click has to fetch it to find the 250 gems, and
  // the price then leaves exactly 0.
  backend.store().uploadProfile("E5F6G7", {.cash = card});
  d->click("Canvas/Menu/btn_abrirTradeNick");
  d->settle();
  ASSERT_TRUE(d->shown("Canvas/Menu/TradeNick"));
  EXPECT_EQ(backend.store().findAccount("E5F6G7")->cash, 0) << "the card is paid for";
  d->type("Canvas/Menu/TradeNick/InputNewNick", "Kaio");
  d->click("Canvas/Menu/TradeNick/btn_tradeNick");
  d->settle();
  EXPECT_TRUE(hasNotice(*d, "Falha!|Falha ,Email ja cadastrado ou invalido")) << "a taken nickname is refused";
  // The refusal leaves the change open, so the player can type another name on the same card.
  EXPECT_FALSE(d->app().findObjectOfType<Network_BasePlayer>()->tradnick);

  d->type("Canvas/Menu/TradeNick/InputNewNick", "Joaninha");
  d->click("Canvas/Menu/TradeNick/btn_tradeNick");
  d->settle();
  EXPECT_TRUE(hasNotice(*d, "Sucesso!|NickName trocado com sucesso,reinicie o jogo"));
  EXPECT_EQ(backend.store().findAccount("E5F6G7")->name, "Joaninha");
  auto* player = d->app().findObjectOfType<Network_BasePlayer>();
  EXPECT_TRUE(player->tradnick);
  EXPECT_TRUE(player->InputNewNick->readOnly());
  EXPECT_FALSE(player->btn_tradeNick->canOperate());
  auto* panel = d->object("Canvas/Menu/TradeNick")->getComponent<CanvasGroup>();
  // After a successful change the panel is closed to input in several ways: the field is
  // read-only, the button is dead and the whole group ignores clicks.
  EXPECT_FALSE(panel->interactable());
  EXPECT_FALSE(panel->blocksRaycasts());
  EXPECT_EQ(d->text("Canvas/Menu/UI_Config/TXT_Nick"), "Joana") << "the new nickname arrives with the next login";
  EXPECT_EQ(backend.store().findAccount("E5F6G7")->nicknameCards, 0) << "the change used the card";
  // Unlike the nickname, the card count is brought up to date on the device at once.
  EXPECT_EQ(d->app().shared<InfoPlayerNetwork>().cartaoNick, 0);
}

TEST_F(Accounts, ABoughtNicknameCardOutlivesARestartUntilItIsUsed) {
  backend.addAccount("G7H8I9", "Lia");
  backend.store().uploadProfile("G7H8I9", {.cash = 300});
  const auto settingsFile = dir / "phone.json";
  {
    auto d = loggedIn("phone", "G7H8I9", settingsFile);
    d->click("Canvas/Menu/btn_abrirTradeNick");
    d->settle();
    ASSERT_TRUE(d->shown("Canvas/Menu/TradeNick"));
    // The card is paid for when the panel opens: 300 - 250 = 50. From then on the account holds a
    // card, whether or not a name is ever typed.
    EXPECT_EQ(backend.store().findAccount("G7H8I9")->cash, 50);
    d->app().settings().save();
  }  // the app closes before a name is typed
  Device restarted(backend, "phone", settingsFile);
  restarted.openMenu();
  // The card comes back with the login, but the panel stays shut until the player asks for it.
  EXPECT_EQ(restarted.app().shared<InfoPlayerNetwork>().cartaoNick, 1);
  EXPECT_FALSE(restarted.shown("Canvas/Menu/TradeNick"));
  restarted.click("Canvas/Menu/btn_abrirTradeNick");
  restarted.settle();
  ASSERT_TRUE(restarted.shown("Canvas/Menu/TradeNick")) << "the card bought before opens the panel";
  // The 50 gems left could not buy another card, so the panel can only have opened on the one
  // already held.
  EXPECT_EQ(backend.store().findAccount("G7H8I9")->cash, 50) << "and is not paid for again";
  // These notices belong to the restarted device alone, so the purchase made before the restart
  // cannot show up among them.
  EXPECT_FALSE(hasNotice(restarted, "Parabéns|Você comprou Cartão troca de nick"));
  EXPECT_FALSE(hasNotice(restarted, "Error|Não ha Gemas suficiente"));
  restarted.type("Canvas/Menu/TradeNick/InputNewNick", "Liana");
  restarted.click("Canvas/Menu/TradeNick/btn_tradeNick");
  restarted.settle();
  EXPECT_EQ(backend.store().findAccount("G7H8I9")->name, "Liana");
  EXPECT_EQ(backend.store().findAccount("G7H8I9")->nicknameCards, 0);
}

}  // namespace
}  // namespace tarrow::test

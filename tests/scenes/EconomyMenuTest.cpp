// The economy of the menu against the real backend on loopback: a match result settled at
// menu start, room cards, reward codes and the reward wheel.
#include <gtest/gtest.h>

#include <mutex>

#include "MenuHarness.h"
#include "economy/EconomyKeys.h"
#include "economy/Roleta.h"
#include "economy/rewardCod.h"
#include "fixtures/TestHttpServer.h"
#include "platform/ui/SpinWheel.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/StoredKeys.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "server/backend/SecureCodes.h"
#include "ui/CnCCEvents.h"

namespace tarrow::test {
namespace {

struct EconomyMenu : LoggedInMenu {};

TEST_F(EconomyMenu, ARankedWinSettledAtMenuStartReachesTheBackendAndTheLedger) {
  Device& d = loggedIn({.level = 2, .exp = 10, .money = 1000, .trophies = 20});
  // Back from a ranked match: the menu opens again on the profile that lived on.
  d.app().settings().setString(keys::finishGameMod, "win@rankead");
  d.openMenu();
  EXPECT_FALSE(d.app().settings().hasKey(keys::finishGameMod));
  auto account = stored();
  EXPECT_EQ(account.money, 1250);
  EXPECT_EQ(account.trophies, 25);
  EXPECT_EQ(account.exp, 13);
  EXPECT_EQ(profile().money, 1250) << "the reload after the version check shows the settled profile";
  EXPECT_EQ(profile().irqFtbYPFF4QE, "25");
  EXPECT_EQ(d.text("Canvas/Menu/UI_Config/TXT_Exp"), "13/100");

  auto ledger = backend.store().ledger(kCode, 2);
  ASSERT_TRUE(ledger);
  ASSERT_EQ(ledger->size(), 2u);
  std::set<std::tuple<std::string, int64_t, int64_t>> rows;
  for (const auto& r : *ledger) rows.insert({r.balance, r.oldValue, r.newValue});
  EXPECT_EQ(rows, (std::set<std::tuple<std::string, int64_t, int64_t>>{{"coins", 1000, 1250}, {"trophies", 20, 25}}));
  EXPECT_EQ(ledger->front().source, "127.0.0.1");
}

TEST_F(EconomyMenu, AfterARestartTheResultWaitsForTheLoginInsteadOfUploadingAnEmptyProfile) {
  backend.addAccount(kCode, "Bia", 20);
  backend.store().uploadProfile(kCode, {.level = 7, .exp = 50, .money = 1000});
  Device d(backend, "restarted");
  acceptTermsBefore(d.app());
  d.app().settings().setString(keys::cod, LoggedInMenu::kCode);
  d.app().settings().setString(keys::finishGameMod, "loser@rankead");
  d.openMenu();
  auto account = stored();
  EXPECT_EQ(account.level, 7);
  EXPECT_EQ(account.money, 1250);
  EXPECT_EQ(account.trophies, 21);
  EXPECT_EQ(account.exp, 52);
  EXPECT_FALSE(d.app().settings().hasKey(keys::finishGameMod));
}

TEST_F(EconomyMenu, ARoomCardIsSpentOnlyAfterASuccessfulReload) {
  Device& d = loggedIn({.cardRoom = 3});
  auto* hub = d.app().findObjectOfType<CnCCEvents>();
  hub->Update_ROOM(1);
  d.settle();
  EXPECT_EQ(profile().cardRoom, 2);
  EXPECT_EQ(stored().cardRoom, 2);
  EXPECT_EQ(d.text("Canvas/Menu/UI_Config/TXT_CardRoom"), "2");

  d.app().findObjectOfType<teste>()->local = "http://127.0.0.1:1/seg/cod/";  // nothing listens there
  hub->Update_ROOM(1);
  d.settle();
  EXPECT_EQ(profile().cardRoom, 2) << "a failed reload spends nothing";
  EXPECT_EQ(stored().cardRoom, 2);
}

TEST_F(EconomyMenu, RewardCodes) {
  Device& d = loggedIn({.cash = 10});
  auto codes = backend.store().addRewardCodes(
      {backend::SecureCodes::rewardCode(), backend::SecureCodes::rewardCode()}, 0, 1);
  // A prize number the game does not know (operators cannot make one, the store can).
  auto unknown = backend.store().addRewardCodes({backend::SecureCodes::rewardCode()}, 20, 1);
  ASSERT_EQ(codes.size(), 2u);
  ASSERT_EQ(unknown.size(), 1u);
  d.click("Canvas/Menu/btn_abrirCodigo");
  auto* button = d.object("Canvas/Menu/RewardCod/btn_resgatar")->getComponent<Button>();
  auto* codesPanel = d.app().findObjectOfType<rewardCod>();

  d.type("Canvas/Menu/RewardCod/InputCod", codes[0]);
  d.click("Canvas/Menu/RewardCod/btn_resgatar");
  d.settle();
  EXPECT_EQ(profile().cash, 560) << "prize 0 is 550 gems";
  EXPECT_EQ(stored().cash, 560);
  EXPECT_TRUE(d.shown("Canvas/RewardTarrow"));
  EXPECT_EQ(d.text("Canvas/RewardTarrow/tittle"), "Gemas");
  EXPECT_TRUE(noticed("Parabéns|Codigo utilziado com Sucesso, aguarde 60g para Utilizar Outro codigo!"));
  EXPECT_EQ(d.object("Canvas/Menu/RewardCod/InputCod")->getComponent<InputField>()->text(), "");
  EXPECT_FALSE(button->interactable()) << "one code a minute";
  d.settle(60);
  EXPECT_TRUE(button->interactable());
  d.collectPrize();

  d.type("Canvas/Menu/RewardCod/InputCod", unknown[0]);
  codesPanel->EnterCod();
  d.settle();
  EXPECT_EQ(profile().cash, 560) << "an unknown prize grants nothing";
  EXPECT_TRUE(d.app().log().contains("reward code prize 20"));
  EXPECT_FALSE(button->interactable()) << "but the code was used: the lock holds";
  d.settle(60);

  d.type("Canvas/Menu/RewardCod/InputCod", "NOTACODE");
  codesPanel->EnterCod();
  d.settle();
  EXPECT_EQ(profile().cash, 560);
  EXPECT_FALSE(button->interactable()) << "an empty answer locks for 60 s";
  d.settle(60);
  EXPECT_TRUE(button->interactable());
  d.click("Canvas/Menu/RewardCod/btn_fechar");
  EXPECT_FALSE(d.shown("Canvas/Menu/RewardCod")) << "the code screen closes";
}

TEST_F(EconomyMenu, APaidSpinNeedsTwoHundredGems) {
  Device& d = loggedIn({.cash = 199});
  d.click("Canvas/Menu/btn_roleta");
  auto* wheel = d.app().findObjectOfType<SpinWheel>();
  d.click("Canvas/Canvasspin/btn_Gemas");
  d.settle();
  EXPECT_TRUE(noticed("Erro|Você não tem gemas Suficiente!"));
  EXPECT_FALSE(wheel->isSpinning());
  EXPECT_EQ(stored().cash, 199) << "nothing taken";

  backend.store().uploadProfile(kCode, {.cash = 700});
  d.click("Canvas/Canvasspin/btn_Gemas");
  d.settle();
  EXPECT_TRUE(wheel->isSpinning());
  EXPECT_EQ(profile().cash, 500);
  EXPECT_EQ(stored().cash, 500);
  EXPECT_FALSE(d.object("Canvas/Canvasspin/btn_Gemas")->getComponent<Button>()->interactable());
  d.settle(10);
  EXPECT_FALSE(wheel->isSpinning());
  EXPECT_TRUE(d.app().log().contains("Resposta:"));
  EXPECT_TRUE(d.shown("Canvas/RewardTarrow")) << "the piece was presented";
  d.settle(3);
  EXPECT_TRUE(d.object("Canvas/Canvasspin/btn_Gemas")->getComponent<Button>()->interactable()) << "13 s later";
}

TEST_F(EconomyMenu, ARareSkinPieceIsGrantedOnceOnly) {
  Device& d = loggedIn({.skins = "_3"});
  d.click("Canvas/Menu/btn_roleta");
  auto* roleta = d.app().findObjectOfType<Roleta>();
  auto* wheel = d.app().findObjectOfType<SpinWheel>();
  wheel->pieces = {{"skin_7", "Raro", 0, 1}};
  roleta->types = {r_type::skin};
  roleta->unitids = {"7"};
  for (int spin = 0; spin < 2; ++spin) {
    roleta->Spin();
    d.settle(10);
  }
  EXPECT_EQ(profile().skins, "_3_7");
  EXPECT_EQ(stored().skins, "_3_7");
  EXPECT_TRUE(d.app().log().contains("ja tem uma skin dessa"));
}

/// A backend that answers reward codes with what a healthy one never sends.
class OddRewardAnswers {
 public:
  OddRewardAnswers() {
    auto& http = server_.routes();
    http.Get("/seg/cod/version.php", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"version":"1.0","maxPlayers":"10","msg":"","demoVersion":""})", "application/json");
    });
    http.Post("/seg/cod/user.php", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"name":"Ana","level":3,"cash":10,"trofeus":0,"ativo":"ativo"})", "application/json");
    });
    http.Post("/seg/cod/getCod.php", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.set_content(answer_, "text/html");
    });
    server_.start();
  }
  void answer(std::string body) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(body);
  }
  std::string url() const { return server_.url("/seg/cod/"); }

 private:
  std::mutex mutex_;
  std::string answer_;
  TestHttpServer server_;
};

TEST(RewardCodeAnswers, AFaultPageOrANonNumberGrantsNothing) {
  OddRewardAnswers odd;
  Config config = Config::defaults();
  config.set("backend.url", odd.url());
  App app(AppOptions{.config = config});
  acceptTermsBefore(app);
  app.settings().setString(keys::cod, LoggedInMenu::kCode);
  registerLobyScene(app);
  app.scenes().load(kLobySceneName);
  app.runFor(0.5);
  auto& profile = app.shared<InfoPlayerNetwork>();
  ASSERT_EQ(profile.name, "Ana");
  GameObject* panel = findAnywhere(app, "Canvas/Menu/RewardCod");
  panel->setActive(true);
  auto* codes = panel->getComponent<rewardCod>();
  auto* button = codes->btn_receber.get();

  odd.answer("<br />\n<b>Fatal error</b> on line 3<br />");
  codes->inputCod->setText("A1B2C3D4E5");
  codes->EnterCod();
  app.runFor(0.5);
  EXPECT_TRUE(app.log().contains("INFO:<br />"));
  EXPECT_EQ(profile.cash, 10);
  EXPECT_TRUE(button->interactable()) << "a fault page leaves the code to try again";

  odd.answer("dez");
  codes->EnterCod();
  app.runFor(0.5);
  EXPECT_TRUE(app.log().contains("'dez' is not a prize number"));
  EXPECT_EQ(profile.cash, 10);
}

}  // namespace
}  // namespace tarrow::test

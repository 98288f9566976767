// The economy of the menu against the real backend on loopback: a match result settled at
// menu start, room cards, reward codes and the reward wheel.
#include <gtest/gtest.h>

#include <mutex>

#include "MenuHarness.h"
#include "economy/EconomyKeys.h"
#include "economy/RewardedAd.h"
#include "economy/Roleta.h"
#include "economy/rewardCod.h"
#include "fixtures/TestHttpServer.h"
#include "platform/ui/SpinWheel.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/ItemList.h"
#include "profile/StoredKeys.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "server/backend/SecureCodes.h"
#include "ui/CnCCEvents.h"

namespace tarrow::test {
namespace {

// Adds nothing to LoggedInMenu; it only gives these tests a suite name of their own.
struct EconomyMenu : LoggedInMenu {};

TEST_F(EconomyMenu, ARankedWinSettledAtMenuStartReachesTheBackendAndTheLedger) {
  Device& d = loggedIn({.level = 2, .exp = 10, .money = 1000, .trophies = 20});
  // Back from a ranked match: the menu opens again on the profile that lived on.
  d.app().settings().setString(keys::finishGameMod, "win@rankead");
  // The pending result is settled while the menu opens, so the key has to be in the settings
  // before this call.
  d.openMenu();
  // Were the key still there, the next menu start would find the same match result waiting again.
  EXPECT_FALSE(d.app().settings().hasKey(keys::finishGameMod));
  auto account = stored();
  // The ranked win adds 250 coins (1000 to 1250), 5 trophies (20 to 25) and 3 exp (10 to 13).
  EXPECT_EQ(account.money, 1250);
  EXPECT_EQ(account.trophies, 25);
  EXPECT_EQ(account.exp, 13);
  EXPECT_EQ(profile().money, 1250) << "the reload after the version check shows the settled profile";
  EXPECT_EQ(profile().irqFtbYPFF4QE, "25");
  EXPECT_EQ(d.text("Canvas/Menu/UI_Config/TXT_Exp"), "13/100");

  auto ledger = backend.store().ledger(kCode, 3);
  ASSERT_TRUE(ledger);
  ASSERT_EQ(ledger->size(), 3u);
  // Collected into a set so that the comparison does not depend on the order in which the three
  // changes were written.
  std::set<std::tuple<std::string, int64_t, int64_t>> rows;
  for (const auto& r : *ledger) rows.insert({r.balance, r.oldValue, r.newValue});
  EXPECT_EQ(rows, (std::set<std::tuple<std::string, int64_t, int64_t>>{
                      {"coins", 1000, 1250}, {"trophies", 20, 25}, {"exp", 10, 13}}));
  // The requests come over loopback, so that is the address the ledger records.
  EXPECT_EQ(ledger->front().source, "127.0.0.1");
}

TEST_F(EconomyMenu, AfterARestartTheResultWaitsForTheLoginInsteadOfUploadingAnEmptyProfile) {
  backend.addAccount(kCode, "Bia", 20);
  // The upload names no trophies, so the 20 given to addAccount stand and become 21 below.
  backend.store().uploadProfile(kCode, {.level = 7, .exp = 50, .money = 1000});
  Device d(backend, "restarted");
  acceptTermsBefore(d.app());
  d.app().settings().setString(keys::cod, LoggedInMenu::kCode);
  // The result is waiting before this device has loaded any profile. Settled at once, it would be
  // added to an empty record, and the upload would replace level 7 and the 1000 coins.
  d.app().settings().setString(keys::finishGameMod, "loser@rankead");
  d.openMenu();
  auto account = stored();
  EXPECT_EQ(account.level, 7);
  // A ranked loss pays as well: 250 coins, 1 trophy (20 to 21) and 2 exp (50 to 52).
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

  // Only the base address is changed, so the next reload fails on the connection while the backend
  // still holds the account and can show that its count stayed at 2.
  d.app().findObjectOfType<teste>()->local = "http://127.0.0.1:1/seg/cod/";  // nothing listens there
  hub->Update_ROOM(1);
  d.settle();
  EXPECT_EQ(profile().cardRoom, 2) << "a failed reload spends nothing";
  EXPECT_EQ(stored().cardRoom, 2);
}

TEST_F(EconomyMenu, TheLastRoomCardMakesOneRoomAndTheCountStopsAtNone) {
  Device& d = loggedIn({.cardRoom = 1});
  auto* hub = d.app().findObjectOfType<CnCCEvents>();
  ASSERT_EQ(hub->count, 1);
  hub->Update_ROOM(1);
  // Checked before settle on purpose: count drops within the call itself, while the profile and
  // the backend follow once the reload has answered.
  EXPECT_EQ(hub->count, 0) << "the lobby sees the card gone before the reload answers";
  hub->Update_ROOM(1);  // a second room the lobby let through on the old count
  // Both calls are made before this, so the second is handled with the only card already taken. It
  // has to end in the log line below, not in a count of -1.
  d.settle();
  EXPECT_EQ(profile().cardRoom, 0);
  EXPECT_EQ(stored().cardRoom, 0);
  EXPECT_EQ(hub->count, 0);
  EXPECT_EQ(d.text("Canvas/Menu/UI_Config/TXT_CardRoom"), "0");
  EXPECT_TRUE(d.app().log().contains("no room card left to spend"));
}

TEST_F(EconomyMenu, EveryUploadCarriesTheNextSaveAndANewDeviceGoesOnFromTheStoredOne) {
  Device& d = loggedIn({.money = 100, .saveCount = 40});
  EXPECT_EQ(profile().saveCount, 40) << "the load brings the stored counter";
  d.app().findObjectOfType<teste>()->UpdateDateUser();
  d.settle();
  d.app().findObjectOfType<teste>()->UpdateDateUser();
  d.settle();
  // The counter goes up by one with each upload: 40 from the load, then 41 and 42. Settling
  // between the calls lets the first upload finish before the second starts.
  EXPECT_EQ(stored().saveCount, 42);

  // Has the same account but new settings, so its counter can only come from the backend. It loads
  // 42 and uploads 43; counting from zero it would send a number below the stored one.
  Device again(backend, "reinstalled");
  acceptTermsBefore(again.app());
  again.app().settings().setString(keys::cod, kCode);
  again.openMenu();
  auto& p = again.app().shared<InfoPlayerNetwork>();
  p.money = 150;
  again.app().findObjectOfType<teste>()->UpdateDateUser();
  again.settle();
  EXPECT_EQ(stored().money, 150) << "a second device is not refused as an older save";
  EXPECT_EQ(stored().saveCount, 43);
}

/// The same account on a device that starts from nothing (a reinstall or a second phone).
std::unique_ptr<Device> sameAccountElsewhere(LiveBackend& backend, const std::string& name) {
  // The terms and the account code must be in the settings before openMenu, because the login
  // happens while the menu opens.
  auto d = std::make_unique<Device>(backend, name);
  acceptTermsBefore(d->app());
  d->app().settings().setString(keys::cod, LoggedInMenu::kCode);
  d->openMenu();
  return d;
}

TEST_F(EconomyMenu, FreeSpinsAreTheAccountsAndARestartOrAnotherDeviceDoesNotFillThem) {
  Device& d = loggedIn({});
  const std::string counter = "Canvas/Menu/btn_roletaGratis/countRoletatxt";
  // The prize and then the wheel lie over the menu until the player collects and closes them.
  auto backToMenu = [](Device& device) {
    device.collectPrize();
    if (device.shown("Canvas/Canvasspin")) device.click("Canvas/Canvasspin/btn_fechar");
  };
  // The account starts with four free spins. This device uses two of them (3, then 2 left) and the
  // phone uses the rest (1, then 0).
  for (const char* left : {"3", "2"}) {
    d.click("Canvas/Menu/btn_roletaGratis");
    d.settle();
    // Read before the wheel has stopped: the spin is taken from the allowance when it is granted,
    // not when its prize is paid.
    EXPECT_EQ(d.text(counter), left);
    d.settle(10);  // the spin ends and pays
    backToMenu(d);
  }
  d.openMenu();  // back from a match, or a restart of the menu
  EXPECT_EQ(d.text(counter), "2") << "a menu start does not fill the allowance";
  // The phone's settings hold nothing about spins, so the 2 it shows has to come from the account.
  auto phone = sameAccountElsewhere(backend, "phone");
  EXPECT_EQ(phone->text(counter), "2") << "nor does another device";
  for (const char* left : {"1", "0"}) {
    phone->click("Canvas/Menu/btn_roletaGratis");
    phone->settle();
    EXPECT_EQ(phone->text(counter), left);
    phone->settle(10);
    backToMenu(*phone);
  }
  auto* phoneAd = phone->app().findObjectOfType<RewardedAd>();
  EXPECT_GT(phoneAd->timeColdown, 1780.0f) << "the backend's cool-down";
  // With a local count of 4 the device has no reason of its own to refuse, so the refusal comes
  // from the backend's answer, which also corrects the counter to 0.
  d.app().findObjectOfType<RewardedAd>()->countroleta = 4;  // a device that still shows spins
  d.click("Canvas/Menu/btn_roletaGratis");
  d.settle();
  EXPECT_FALSE(d.shown("Canvas/Canvasspin")) << "the account has none left: the wheel does not open";
  EXPECT_EQ(d.text(counter), "0");
}

TEST_F(EconomyMenu, TheLinkGiftPaysOncePerAccount) {
  Device& d = loggedIn({.money = 100});
  d.click("Canvas/Menu/btn_moedasLink");
  d.settle();
  // The gift is 5000 coins: 100 becomes 5100.
  EXPECT_EQ(stored().money, 5100);
  EXPECT_EQ(d.app().settings().getInt(keys::soco), 1);

  // The new device has no soco mark in its settings, so only the account's own record can stop a
  // second payment. The mark is still set there, because the button depends on it and not on the
  // coins.
  auto phone = sameAccountElsewhere(backend, "reinstalled");
  phone->click("Canvas/Menu/btn_moedasLink");
  phone->settle();
  EXPECT_EQ(stored().money, 5100) << "a reinstall or second device is not paid again";
  EXPECT_EQ(phone->app().shared<InfoPlayerNetwork>().money, 5100);
  EXPECT_EQ(phone->app().settings().getInt(keys::soco), 1) << "the attack button the gift unlocks still shows";
  EXPECT_TRUE(phone->app().log().contains("the link gift was paid to this account before"));
}

TEST_F(EconomyMenu, RewardCodes) {
  Device& d = loggedIn({.cash = 10});
  // The second argument is the prize number: 0 here, and 20 for the unknown one below.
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
  // The account starts with 10 gems, so prize 0 brings it to 560.
  EXPECT_EQ(profile().cash, 560) << "prize 0 is 550 gems";
  EXPECT_EQ(stored().cash, 560);
  EXPECT_TRUE(d.shown("Canvas/RewardTarrow"));
  EXPECT_EQ(d.text("Canvas/RewardTarrow/tittle"), "Gemas");
  EXPECT_TRUE(noticed("Parabéns|Codigo utilziado com Sucesso, aguarde 60g para Utilizar Outro codigo!"));
  EXPECT_EQ(d.object("Canvas/Menu/RewardCod/InputCod")->getComponent<InputField>()->text(), "");
  EXPECT_FALSE(button->interactable()) << "one code a minute";
  // Runs the app on for the minute that the lock lasts; the button must be free again before the
  // next code is tried.
  d.settle(60);
  EXPECT_TRUE(button->interactable());
  d.collectPrize();

  d.type("Canvas/Menu/RewardCod/InputCod", unknown[0]);
  codesPanel->EnterCod();
  d.settle();
  EXPECT_EQ(profile().cash, 560) << "an unknown prize grants nothing";
  EXPECT_TRUE(d.app().log().contains("reward code prize 20"));
  // The lock follows the use of the code and not the prize, so a code that grants nothing still
  // costs the player the wait.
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

TEST_F(EconomyMenu, TheNinjaAnimationOfAPrizeCodeIsStillOwnedAfterARestart) {
  Device& d = loggedIn({});
  auto codes = backend.store().addRewardCodes({backend::SecureCodes::rewardCode()}, 7, 1);
  ASSERT_EQ(codes.size(), 1u);
  d.click("Canvas/Menu/btn_abrirCodigo");
  d.type("Canvas/Menu/RewardCod/InputCod", codes[0]);
  d.click("Canvas/Menu/RewardCod/btn_resgatar");
  d.settle();
  // Prize 7 sets the animation mark in the record.
  EXPECT_EQ(profile().anim, "1");
  EXPECT_TRUE(noticed("Parabéns|Você comprou animacão de Ninja"));

  // New settings, so the mark has to be rebuilt from the account. The upload form has no field for
  // it; ownership is kept as an entry in the effects list, which the last check of this test
  // reads.
  Device again(backend, "reinstalled");
  acceptTermsBefore(again.app());
  again.app().settings().setString(keys::cod, kCode);
  again.openMenu();
  EXPECT_EQ(again.app().shared<InfoPlayerNetwork>().anim, "1") << "the prize is lost at restart";
  EXPECT_TRUE(itemlist::owns(stored().effects, itemlist::kNinjaAnimationEffect)) << stored().effects;
}

TEST_F(EconomyMenu, APaidSpinNeedsTwoHundredGems) {
  // One gem short of the price of 200, to test the exact limit.
  Device& d = loggedIn({.cash = 199});
  d.click("Canvas/Menu/btn_roleta");
  auto* wheel = d.app().findObjectOfType<SpinWheel>();
  d.click("Canvas/Canvasspin/btn_Gemas");
  d.settle();
  EXPECT_TRUE(noticed("Erro|Você não tem gemas Suficiente!"));
  EXPECT_FALSE(wheel->isSpinning());
  EXPECT_EQ(stored().cash, 199) << "nothing taken";

  // Changes only the stored account; the device still shows 199. The spin can start only because
  // the click fetches the balance again before it checks the price: 700 - 200 = 500.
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
  // The button stays locked longer than the wheel turns. After 10 s the wheel has stopped, and
  // these 3 s more bring the button back.
  d.settle(3);
  EXPECT_TRUE(d.object("Canvas/Canvasspin/btn_Gemas")->getComponent<Button>()->interactable()) << "13 s later";
}

TEST_F(EconomyMenu, ARareSkinPieceIsGrantedOnceOnly) {
  Device& d = loggedIn({.skins = "_3"});
  d.click("Canvas/Menu/btn_roleta");
  auto* roleta = d.app().findObjectOfType<Roleta>();
  auto* wheel = d.app().findObjectOfType<SpinWheel>();
  // With a single piece the wheel can only stop there, which makes the result certain. The lists
  // in the next two lines need one entry for the same piece, giving its type and the item number.
  wheel->pieces = {{"skin_7", "Raro", 0, 1}};
  roleta->types = {r_type::skin};
  roleta->unitids = {"7"};
  // The first spin turns "_3" into "_3_7". The second lands on a skin already owned, so it must
  // leave the list alone and only write the log line.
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
  // The version and login routes give ordinary answers, so the menu opens and logs in as usual and
  // only the reward code route misbehaves. The server starts after the routes are in place.
  OddRewardAnswers() {
    auto& http = server_.routes();
    http.Get("/seg/cod/version.php", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"version":"1.0","maxPlayers":"10","msg":"","demoVersion":""})", "application/json");
    });
    http.Post("/seg/cod/user.php", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"name":"Ana","level":3,"cash":10,"trofeus":0,"ativo":"ativo"})", "application/json");
    });
    // The answer is read for each request, so a test can change it between two codes without a new
    // server.
    http.Post("/seg/cod/getCod.php", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.set_content(answer_, "text/html");
    });
    server_.start();
  }
  void answer(std::string body) {
    // The handler runs on a server thread while the test sets the text from its own, so both take
    // the lock.
    std::lock_guard lock(mutex_);
    answer_ = std::move(body);
  }
  std::string url() const { return server_.url("/seg/cod/"); }

 private:
  std::mutex mutex_;
  std::string answer_;
  // Declared last so that it is destroyed first: its handler uses the mutex and the text above.
  TestHttpServer server_;
};

TEST(RewardCodeAnswers, AFaultPageOrANonNumberGrantsNothing) {
  OddRewardAnswers odd;
  auto device = openMenuAgainst(odd.url(), LoggedInMenu::kCode);
  App& app = *device;
  // Gives the login time to finish. Without the loaded profile, the checks on 10 gems would say
  // nothing about the codes.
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
  // Differs from an empty answer, which locks the button for 60 s: after a fault page the player
  // may try again at once.
  EXPECT_TRUE(button->interactable()) << "a fault page leaves the code to try again";

  odd.answer("dez");
  // No text is set again; this second try relies on the field still holding the code typed before.
  codes->EnterCod();
  app.runFor(0.5);
  EXPECT_TRUE(app.log().contains("'dez' is not a prize number"));
  EXPECT_EQ(profile.cash, 10);
}

}  // namespace
}  // namespace tarrow::test

/*
 * Takes the menu through start-up: terms, registration, login, the version gate, suspension and
 * the profile upload. The start-up requests run inside openMenu, so a test prepares the backend's
 * accounts and version, and the device's stored terms and account code, before calling it. A
 * device without a code ends up at registration, one with a code logs in. Results are read from
 * the panels, the pop-up notices, the stored settings and the backend's own account record.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "MenuHarness.h"
#include "platform/engine/Log.h"
#include "platform/store/SettingsStore.h"
#include "economy/Network_BasePlayer.h"
#include "platform/ads/Advertising.h"
#include "platform/ads/LocalAdProvider.h"
#include "platform/ui/Toggle.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/StoredKeys.h"

namespace tarrow::test {
namespace {

struct StartUp : ::testing::Test {
  LiveBackend backend;
};

TEST_F(StartUp, FirstRunWalksTermsRegistrationAndLoginThenUploads) {
  Device d(backend, "fresh");
  d.openMenu();
  auto& settings = d.app().settings();
  EXPECT_TRUE(d.shown("Canvas/firstViewTerm"));
  EXPECT_TRUE(d.shown("Canvas/Start/Terms")) << "the backend client's own terms panel";
  EXPECT_TRUE(d.shown("Canvas/CanvasLogin")) << "no account code: registration opens after the gate";

  d.click("Canvas/firstViewTerm/btn_confirm");
  EXPECT_EQ(settings.getString(keys::firsterm), "true");
  EXPECT_EQ(settings.getString(keys::term), "false");
  EXPECT_FALSE(d.shown("Canvas/firstViewTerm"));
  d.settle();
  // Confirming the first panel is not enough: the start button stays dead while the service toggle
  // is off and the second terms panel is not accepted.
  EXPECT_FALSE(d.object("Canvas/Start/btn_start")->getComponent<Button>()->canOperate());

  d.object("Canvas/Start/Term_service")->getComponent<Toggle>()->tap();
  EXPECT_EQ(settings.getString(keys::term), "true");
  EXPECT_FALSE(d.shown("Canvas/Start/indication"));
  d.click("Canvas/Start/Terms/btn_accept");
  EXPECT_EQ(settings.getString(keys::terms), "true");
  // click fails the test when a button cannot be pressed, so this also checks that the toggle and
  // the accepted panel have freed the start button.
  d.click("Canvas/Start/btn_start");
  ASSERT_TRUE(d.shown("Canvas/CanvasLogin/InputName"));
  EXPECT_EQ(d.object("Canvas/CanvasLogin/InputName")->getComponent<InputField>()->text().rfind("Jogador_", 0), 0u);

  d.type("Canvas/CanvasLogin/InputName", "AnaSouza");
  d.click("Canvas/CanvasLogin/btn_criar");
  // Registration and the profile load are requests, so the menu may take several frames to appear;
  // waitFor gives them up to 5 s of game time.
  ASSERT_TRUE(d.waitFor([&] { return d.shown("Canvas/Menu"); }));
  std::string code = settings.getString(keys::cod);
  EXPECT_EQ(code.size(), 6u);
  EXPECT_EQ(settings.getString(keys::name), "AnaSouza");
  EXPECT_FALSE(d.shown("Canvas/CanvasLogin"));
  EXPECT_TRUE(d.shown("Character"));
  EXPECT_EQ(d.text("Canvas/Menu/UI_Config/TXT_Nick"), "AnaSouza");
  EXPECT_EQ(d.text("Canvas/Menu/UI_Config/TXT_Level"), "1");
  EXPECT_EQ(d.text("Canvas/Menu/UI_Config/TXT_Exp"), "0/100");
  EXPECT_EQ(settings.getString(keys::verificado), "nao");

  auto& profile = d.app().shared<InfoPlayerNetwork>();
  EXPECT_EQ(profile.namePlayer, "AnaSouza");
  EXPECT_EQ(profile.irqFtbYPFF4QE, "0");
  EXPECT_EQ(profile.selected_Avatar, 1);
  // These edits change the device's copy alone; atualizarBD sends them and settle gives the
  // request time to finish. The trophies are set as the text "12" and must arrive as the number
  // 12.
  profile.money = 750;
  profile.irqFtbYPFF4QE = "12";
  profile.skins = "_3_12";
  d.app().findObjectOfType<Network_BasePlayer>()->atualizarBD();
  d.settle();
  auto stored = backend.store().findAccount(code);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->money, 750);
  EXPECT_EQ(stored->trophies, 12);
  EXPECT_EQ(stored->skins, "_3_12");
  EXPECT_TRUE(d.notices().empty()) << "no failure notice";
}

TEST_F(StartUp, TheNewAccountIsOnTheDeviceAsSoonAsItIsRegistered) {
  // The process id keeps test processes running side by side off each other's file, and the remove
  // clears one left by an earlier process with the same id, which would make this device a
  // returning one.
  auto file = std::filesystem::temp_directory_path() / ("tarrow-written-through-" + std::to_string(::getpid()));
  std::filesystem::remove(file);
  Device d(backend, "crashing", file);
  acceptTermsBefore(d.app());
  d.openMenu();
  d.signUp("Rapida");
  // Waits for the code and nothing more: with no settle afterwards, the file must already be
  // written when the setting appears.
  ASSERT_TRUE(d.waitFor([&] { return d.app().settings().hasKey(keys::cod); }));
  // Nothing shuts down: the file as it stands is what a crash now would leave.
  Log quiet;
  SettingsStore onDisk(file, quiet);
  EXPECT_EQ(onDisk.getString(keys::cod), d.app().settings().getString(keys::cod));
  EXPECT_EQ(onDisk.getString(keys::name), "Rapida");
  // The stored code must also be one the backend knows, so that a start after a crash can log in
  // with it.
  EXPECT_TRUE(backend.store().findAccount(onDisk.getString(keys::cod)));
  std::filesystem::remove(file);
}

TEST_F(StartUp, ATakenNicknameFailsTheRegistrationLikeAnyOtherFailure) {
  backend.addAccount("A1B2C3", "Ana");
  Device d(backend, "second-ana");
  acceptTermsBefore(d.app());
  d.openMenu();
  // Differs from the existing "Ana" in case alone, so the refusal shows that nicknames are
  // compared without regard to case.
  d.signUp("ANA");
  d.settle();
  EXPECT_FALSE(d.app().settings().hasKey(keys::cod)) << "no code the backend refused is kept";
  EXPECT_TRUE(d.shown("Canvas/CanvasLogin"));
  EXPECT_FALSE(d.shown("Canvas/Menu"));
}

TEST_F(StartUp, AReturningDeviceLogsStraightIn) {
  backend.addAccount("A1B2C3", "Bia", 57);
  Device d(backend, "returning");
  acceptTermsBefore(d.app());
  d.app().settings().setString(keys::cod, "A1B2C3");
  d.openMenu();
  EXPECT_TRUE(d.shown("Canvas/Menu"));
  EXPECT_FALSE(d.shown("Canvas/CanvasLogin"));
  EXPECT_FALSE(d.shown("Canvas/firstViewTerm"));
  EXPECT_FALSE(d.shown("Canvas/Start/Terms"));
  EXPECT_FALSE(d.shown("Canvas/Start")) << "the start screen steps aside for the menu";
  EXPECT_TRUE(d.object("Canvas/Start/btn_start")->getComponent<Button>()->interactable());
  EXPECT_EQ(d.text("Canvas/Menu/UI_Config/TXT_Nick"), "Bia");
  // The profile holds the trophies twice, as a number and as text; login must fill both from the
  // account's 57.
  EXPECT_EQ(d.app().shared<InfoPlayerNetwork>().trofeus, 57);
  EXPECT_EQ(d.app().shared<InfoPlayerNetwork>().irqFtbYPFF4QE, "57");
  // No version is set in this test, so 1000 is the capacity a fresh backend announces.
  EXPECT_EQ(d.app().settings().getInt(keys::maxconneciton), 1000);
  EXPECT_EQ(d.app().settings().getInt(keys::qualidade), 1) << "first start stores quality 1";
}

TEST_F(StartUp, TheVersionGate) {
  struct Case {
    const char* app;
    const char* server;
    const char* demo;
    enum { Through, Maintenance, Update } expected;
  };
  // A demo version equal to the app's lets it through whatever the server version is: 1.4 passes
  // against 1.3, and 1.5 against 0. Without one, the server version must equal the app's. Among
  // the mismatches for app 1.5, server 1.6 asks for an update, while 2.0 and 0 mean maintenance.
  const Case cases[] = {
      {"1.4", "1.4", "", Case::Through},     {"1.4", "1.3", "1.4", Case::Through},
      {"1.5", "2.0", "", Case::Maintenance}, {"1.5", "1.6", "", Case::Update},
      {"1.5", "0", "", Case::Maintenance},   {"1.5", "0", "1.5", Case::Through},
  };
  // Added once, outside the loop, because the cases share one store and a second account with this
  // code and name would be refused.
  backend.addAccount("A1B2C3", "Cid");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("app ") + c.app + ", server " + c.server + ", demo " + c.demo);
    backend.store().setVersion({c.server, "300", "", c.demo});
    // A new device for each case, with no settings file named. The check below that no capacity is
    // stored depends on this, since the cases that pass store 300.
    Device d(backend, "gate", {}, c.app);
    acceptTermsBefore(d.app());
    d.app().settings().setString(keys::cod, "A1B2C3");
    d.openMenu();
    // Read before the link is clicked, so the list holds what the gate itself put up.
    auto notices = d.notices();
    if (c.expected == Case::Through) {
      EXPECT_TRUE(d.shown("Canvas/Menu")) << "the profile loaded";
      EXPECT_EQ(d.app().settings().getInt(keys::maxconneciton), 300);
      // The labels show the demo version when there is one, else the server's: app 1.4 against
      // server 1.3 with demo 1.4 reads "Version:1.4".
      if (*c.demo) {
        EXPECT_EQ(d.text("Canvas/Start/versiontxt"), std::string("Version:") + c.demo);
        EXPECT_EQ(d.text("Canvas/Start/versaotxt"), std::string("V:") + c.demo);
        EXPECT_EQ(d.text("Canvas/Menu/versaotxt_menu"), std::string("V:") + c.demo);
      } else {
        EXPECT_EQ(d.text("Canvas/Start/versiontxt"), std::string("Version:") + c.server);
      }
      EXPECT_TRUE(notices.empty());
      continue;
    }
    EXPECT_FALSE(d.shown("Canvas/Menu")) << "no profile load behind a blocked gate";
    EXPECT_FALSE(d.app().settings().hasKey(keys::maxconneciton));
    EXPECT_TRUE(d.shown("Canvas/Canal_Manutenção"));
    // The same button serves both blocked outcomes: it opens the video channel during maintenance
    // and the store page for an update.
    d.click("Canvas/Canal_Manutenção/link_manutencao");
    const auto& config = d.app().config();
    if (c.expected == Case::Maintenance) {
      EXPECT_EQ(notices.at(0), "Erro!|Servidor em Manutenção.");
      EXPECT_EQ(d.text("Canvas/Canal_Manutenção/link_manutencao"), ">> Click Aqui Para Mais Informações <<");
      EXPECT_EQ(d.app().openedURLs().back(), config.get("menu.links.videoChannel"));
      EXPECT_FALSE(d.shown("Canvas/desatualizado_manutenção"));
    } else {
      EXPECT_EQ(notices.at(0), "Erro!|Versão Desatualizada.");
      EXPECT_TRUE(d.shown("Canvas/desatualizado_manutenção"));
      EXPECT_EQ(d.text("Canvas/desatualizado_manutenção/txt"), "Versão Desatualizada,Atualize agora mesmo na Playstore!");
      EXPECT_EQ(d.text("Canvas/Canal_Manutenção/link_manutencao"), ">> Click Aqui Para Atualizar <<");
      EXPECT_EQ(d.app().openedURLs().back(), config.get("menu.links.storePage"));
    }
    EXPECT_EQ(d.app().openedURLs().size(), 1u) << "the link button does one thing";
  }
}

TEST_F(StartUp, ACapacityThatIsNotANumberIsNotStoredAndTheLoginGoesOn) {
  backend.addAccount("A1B2C3", "Duda");
  // Version "1.0" matches the one Device uses by default, so the gate lets the login through and
  // the unreadable capacity is the one thing out of order.
  backend.store().setVersion({"1.0", "lots", "", ""});
  Device d(backend, "capacity");
  acceptTermsBefore(d.app());
  d.app().settings().setString(keys::cod, "A1B2C3");
  d.openMenu();
  EXPECT_FALSE(d.app().settings().hasKey(keys::maxconneciton));
  EXPECT_TRUE(d.shown("Canvas/Menu"));
}

TEST_F(StartUp, ASuspendedAccountStopsAtTheSuspensionPanel) {
  backend.addAccount("A1B2C3", "Eva");
  // Suspended before the menu opens, so it is the login that meets the suspension.
  ASSERT_TRUE(backend.store().setSuspended("A1B2C3", true));
  Device d(backend, "suspended");
  acceptTermsBefore(d.app());
  d.app().settings().setString(keys::cod, "A1B2C3");
  d.openMenu();
  EXPECT_TRUE(d.shown("Canvas/desatualizado_manutenção"));
  EXPECT_EQ(d.text("Canvas/desatualizado_manutenção/txt"),
            "Você foi Suspenso do jogo temporariamente, reinicie o jogo e tente novamente, para saber mais entre em "
            "contato: " + d.app().config().get("menu.links.supportEmail"));
  // The status goes to the stored settings as well as to the profile in memory.
  EXPECT_EQ(d.app().settings().getString(keys::status), "banido");
  EXPECT_EQ(d.app().shared<InfoPlayerNetwork>().status, "banido");
  // The menu opened behind the panel stays out of reach.
  for (const char* path : {"Canvas/Menu/btn_correio", "Canvas/Menu/SystemRank/btn_rank", "Canvas/Start/btn_start",
                           "Canvas/Menu/btn_abrirTradeNick", "Canvas/Menu/btn_abrirVincular"})
    EXPECT_FALSE(d.tryClick(path)) << path;
  // Gives a panel that opens late, after a request, time to show up before the checks.
  d.settle();
  EXPECT_FALSE(d.shown("Canvas/canvas_correio"));
  EXPECT_FALSE(d.shown("Canvas/canvas_rank"));
  EXPECT_FALSE(d.shown("Canvas/Lobby"));
  auto notices = d.notices();
  EXPECT_NE(std::find(notices.begin(), notices.end(), "Erro!|Você está suspenso do jogo!."), notices.end());
  auto& ads = d.app().shared<Advertising>();
  EXPECT_TRUE(ads.provider().bannerShown());
  // The cast is unchecked and holds only while the app runs with LocalAdProvider, whose record of
  // shown placements is needed here.
  auto& shown = static_cast<LocalAdProvider&>(ads.provider()).shown();
  EXPECT_NE(std::find(shown.begin(), shown.end(), ads.interstitialPlacement()), shown.end());
}

// The suspension comes after openMenu on purpose: set earlier, it would stop the login at the
// suspension panel, and the upload would not be tried from a working menu.
TEST_F(StartUp, AFailedUploadShowsTheConnectionNotice) {
  backend.addAccount("A1B2C3", "Fabi");
  Device d(backend, "upload");
  acceptTermsBefore(d.app());
  d.app().settings().setString(keys::cod, "A1B2C3");
  d.openMenu();
  ASSERT_TRUE(backend.store().setSuspended("A1B2C3", true));  // the backend now refuses uploads
  d.app().findObjectOfType<Network_BasePlayer>()->atualizarBD();
  d.settle();
  auto notices = d.notices();
  EXPECT_NE(std::find(notices.begin(), notices.end(), "Error|Falha Na Conexão com Servidor!"), notices.end());
  EXPECT_FALSE(d.app().settings().hasKey(keys::perfilPendente)) << "a refusal is final: nothing to send again";
}

}  // namespace
}  // namespace tarrow::test

/*
 * Drives the menu's ranking panel and mailbox through their widgets, against the live backend the
 * fixture owns. Each test first puts accounts or mail into the backend, then logs a device in with
 * an account code stored before the menu opens, and reads texts, colours and sprites back from the
 * rows. What the backend sends arrives by request, so checks of it follow a waitFor or a settle,
 * while checks made right after a click cover what the menu shows by itself.
 */
#include <gtest/gtest.h>

#include "MenuHarness.h"
#include "platform/ui/Image.h"
#include "profile/Conexao.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/ListRankUI.h"
#include "profile/StoredKeys.h"

namespace tarrow::test {
namespace {

struct RankAndMail : ::testing::Test {
  LiveBackend backend;

  // The code must belong to an account already added to the backend, and both it and the accepted
  // terms must be stored before openMenu, which runs the login. The menu check is an EXPECT
  // because ASSERT macros cannot be used in a function that returns a value; the device comes back
  // even when the check fails.
  std::unique_ptr<Device> loggedIn(const std::string& code) {
    auto d = std::make_unique<Device>(backend, "phone");
    acceptTermsBefore(d->app());
    d->app().settings().setString(keys::cod, code);
    d->openMenu();
    EXPECT_TRUE(d->shown("Canvas/Menu"));
    return d;
  }
  // Takes direct children in child order, so index 0 is the top row.
  static std::vector<ListRankUI*> rows(Device& d, const std::string& container) {
    std::vector<ListRankUI*> out;
    for (auto* child : d.object(container)->transform().children()) out.push_back(child->getComponent<ListRankUI>());
    return out;
  }
  // A hidden icon reads as "-" whatever sprite it still holds, which lets the expected medals
  // include a row without one.
  static std::string medal(ListRankUI* row) {
    return row->icon->gameObject().activeSelf() ? row->icon->sprite() : std::string("-");
  }
};

TEST_F(RankAndMail, RankingWithMedalsAndTheOwnRow) {
  backend.addAccount("A1A1A1", "Primeiro", 90);
  backend.addAccount("B1B1B1", "Segundo", 70);
  backend.addAccount("C1C1C1", "Terceiro", 50);
  backend.addAccount("D1D1D1", "Quarto", 30);
  auto d = loggedIn("C1C1C1");
  auto& profile = d->app().shared<InfoPlayerNetwork>();
  // The own row takes its name colour, verified mark and avatar from this profile, so they are set
  // before the panel opens. The list goes by the backend instead: the same account shows avatar_1
  // there and avatar_3 in its own row.
  profile.verificado = "sim";
  profile.status = "gm";
  profile.selected_Avatar = 3;

  d->click("Canvas/Menu/SystemRank/btn_rank");
  ASSERT_TRUE(d->waitFor([&] { return d->shown("Canvas/canvas_rank"); }));
  // No settle comes between the panel appearing and this read, so the rows must already be filled
  // when it opens.
  auto list = rows(*d, "Canvas/canvas_rank/contentRank");
  ASSERT_EQ(list.size(), 4u);
  const char* names[] = {"Primeiro", "Segundo", "Terceiro", "Quarto"};
  const char* trophies[] = {"90", "70", "50", "30"};
  const char* medals[] = {"medal_gold", "medal_silver", "medal_bronze", "-"};
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]->nome->text(), names[i]);
    EXPECT_EQ(list[i]->rank->text(), std::to_string(i + 1));
    EXPECT_EQ(list[i]->trofeu->text(), trophies[i]);
    EXPECT_EQ(medal(list[i]), medals[i]) << "row " << i + 1;
    EXPECT_EQ(list[i]->avatar->sprite(), "avatar_1") << "new accounts use avatar 1";
  }
  auto own = rows(*d, "Canvas/canvas_rank/mycontentRank");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0]->rank->text(), "3");
  EXPECT_EQ(medal(own[0]), "medal_bronze");
  EXPECT_EQ(own[0]->nome->text(), "Terceiro");
  EXPECT_EQ(own[0]->nome->color(), Color::red()) << "staff names are red";
  EXPECT_EQ(own[0]->trofeu->text(), "50");
  EXPECT_TRUE(own[0]->verificado->gameObject().activeSelf());
  EXPECT_EQ(own[0]->avatar->sprite(), "avatar_3");
  auto notices = d->notices();
  // Searched rather than compared by position, as other pop-ups may be on screen too.
  EXPECT_NE(std::find(notices.begin(), notices.end(), "Rank|Aguarde 30s Para abrir Novamente."), notices.end());

  auto* button = d->object("Canvas/Menu/SystemRank/btn_rank")->getComponent<Button>();
  EXPECT_FALSE(button->interactable()) << "the button rests";
  d->click("Canvas/canvas_rank/btn_close");
  // 29.0 s after closing is still within the 30 s the notice announces; the further 1.1 s makes
  // 30.1 and passes it.
  d->app().runFor(29.0);
  EXPECT_FALSE(button->canOperate());
  d->app().runFor(1.1);
  EXPECT_TRUE(button->canOperate());

  // A second opening rebuilds both lists rather than piling rows up; a ciphered trophy text
  // is shown decrypted.
  profile.irqFtbYPFF4QE = *d->app().findObjectOfType<Conexao>()->AESEncryption("57");
  d->click("Canvas/Menu/SystemRank/btn_rank");
  d->settle();
  // Rows left over from the first opening would make this eight, and the own list below two.
  EXPECT_EQ(rows(*d, "Canvas/canvas_rank/contentRank").size(), 4u);
  own = rows(*d, "Canvas/canvas_rank/mycontentRank");
  ASSERT_EQ(own.size(), 1u);
  // The backend holds 50 for this account, so 57 can come only from the profile field set above.
  EXPECT_EQ(own[0]->trofeu->text(), "57");
}

TEST_F(RankAndMail, TheLeaderSeesPositionOneAndATextThatIsNotCipheredUnchanged) {
  backend.addAccount("A1A1A1", "Lider", 10);
  auto d = loggedIn("A1A1A1");
  struct Case {
    std::string trophies;
    std::string shown;
  };
  for (const Case& c : {Case{"57", "57"}, Case{"abc=", "abc="}}) {  // the second cannot be decrypted
    d->app().shared<InfoPlayerNetwork>().irqFtbYPFF4QE = c.trophies;
    // Called directly because btn_rank rests after a press, and this loop needs the ranking twice
    // on one device.
    d->app().findObjectOfType<Conexao>()->GetRank();
    d->settle();
    auto own = rows(*d, "Canvas/canvas_rank/mycontentRank");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->rank->text(), "1") << "position 0 shows as 1";
    EXPECT_EQ(medal(own[0]), "medal_gold");
    EXPECT_EQ(own[0]->trofeu->text(), c.shown);
  }
}

TEST_F(RankAndMail, MailboxShowsTheWelcomeRowThenTheBackendsMail) {
  backend.addAccount("A1A1A1", "Ana");
  // No account code is given, yet the mail must reach this account. The three texts are sender,
  // title and body.
  ASSERT_TRUE(backend.store().addMail(std::nullopt, {"Equipe", "Evento", "Torneio no sábado!"}));
  auto d = loggedIn("A1A1A1");
  d->click("Canvas/Menu/btn_correio");
  EXPECT_TRUE(d->shown("Canvas/canvas_correio"));
  auto* list = d->object("Canvas/canvas_correio/content_correio");
  ASSERT_EQ(list->transform().childCount(), 1u) << "the welcome row is there at once";
  GameObject* welcome = list->transform().child(0);
  EXPECT_EQ(welcome->transform().child(0)->getComponent<Text>()->text(), "01");
  EXPECT_EQ(welcome->getComponentInChildren<InputField>()->text(), "Servidor: Seja Bem Vindo!");
  welcome->getComponent<Button>()->click();
  EXPECT_TRUE(d->shown("Canvas/canvas_msg"));
  EXPECT_EQ(d->text("Canvas/canvas_msg/titulo"), "Seja Bem Vindo!");
  EXPECT_EQ(d->text("Canvas/canvas_msg/remetente"), "Servidor");
  // rfind from position 0 tests for a prefix, so the rest of the welcome text is left open.
  EXPECT_EQ(d->text("Canvas/canvas_msg/msg").rfind("Ola  <b> Ana </b> seja muito bem vindo", 0), 0u);

  d->click("Canvas/canvas_msg/btn_fechar");  // the message lies over the mailbox until closed
  d->settle();
  ASSERT_EQ(list->transform().childCount(), 2u) << "the backend's message joins once it arrives";
  GameObject* event = list->transform().child(1);
  EXPECT_EQ(event->transform().child(0)->getComponent<Text>()->text(), "11");
  EXPECT_EQ(event->getComponentInChildren<InputField>()->text(), "Equipe: Evento");
  event->getComponent<Button>()->click();
  EXPECT_EQ(d->text("Canvas/canvas_msg/msg"), "Torneio no sábado!");
  d->click("Canvas/canvas_msg/btn_fechar");

  // Hides the panel directly, which leaves its rows in place; a second opening that added them
  // again would give more than two.
  d->object("Canvas/canvas_correio")->setActive(false);
  d->click("Canvas/Menu/btn_correio");
  d->settle();
  EXPECT_TRUE(d->shown("Canvas/canvas_correio"));
  EXPECT_EQ(list->transform().childCount(), 2u) << "later openings show the same list";
}

TEST_F(RankAndMail, AnEmptyMailboxAnswerAddsNoRows) {
  backend.addAccount("A1A1A1", "Ana");
  auto d = loggedIn("A1A1A1");
  d->click("Canvas/Menu/btn_correio");
  d->settle();
  // The one row is the welcome row, which the menu adds without the backend.
  EXPECT_EQ(d->object("Canvas/canvas_correio/content_correio")->transform().childCount(), 1u);
}

}  // namespace
}  // namespace tarrow::test

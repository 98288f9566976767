/*
 * Tests how a notice becomes a pop-up: what it shows, how long it lasts and when none appears. The
 * fixture joins a hub, a notice area and a content object. A notice enters either straight through
 * mensagem or through the hub's calls, and the resulting pop-ups are read back as the live
 * children of content. Lifetimes are tested by advancing the app with runFor, so pop-ups made
 * without a run between them pile up.
 */
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/CnCCEvents.h"
#include "ui/InfomartiveMSG.h"
#include "scenes/MenuPrefabs.h"
#include "ui/TypeMsgSystem.h"

namespace tarrow::test {
namespace {

struct NoticeFixture : ::testing::Test {
  App app;
  GameObject* content = app.createObject("content");
  CnCCEvents* hub = nullptr;
  InfomartiveMSG* area = nullptr;

  NoticeFixture() {
    registerMenuPrefabs(app);  // the notice's template from its screen file
    auto b = app.batch();
    hub = app.createObject("hub")->addComponent<CnCCEvents>();
    area = app.createObject("area")->addComponent<InfomartiveMSG>();
    area->eventmananger = hub;
    area->content = content;
    // Index 0 holds an empty name and index 1 a real one, so the icon test's ids 0, 7 and -1 cover
    // a blank entry, one past the end and a negative one.
    area->icons = {"", "coin"};
  }
  // Destroyed children are skipped, so one still listed after its destruction does not count as
  // shown.
  std::vector<TypeMsgSystem*> popups() const {
    std::vector<TypeMsgSystem*> out;
    for (auto* child : content->transform().children())
      if (!child->isDestroyed()) out.push_back(child->getComponent<TypeMsgSystem>());
    return out;
  }
};

TEST_F(NoticeFixture, APopUpCountsDownAndRemovesItselfAtTheEnd) {
  area->mensagem("Erro!", "Falha", 0, Color::red(), 3.0f);
  auto* popup = popups().at(0);
  EXPECT_EQ(popup->titulo->text(), "Erro!");
  EXPECT_EQ(popup->msg->text(), "Falha");
  EXPECT_EQ(popup->fill->color(), Color::red());
  EXPECT_FLOAT_EQ(popup->timeColdown, 3.0f);

  app.runFor(1.5);
  ASSERT_EQ(popups().size(), 1u);
  // Half of the 3 s has passed; the tolerance is one 1/60 s frame as a share of 3 s, about 0.0056,
  // plus float slack.
  EXPECT_NEAR(popup->sliderBar->value(), 0.5f, 1.0f / 60.0f / 3.0f + 1e-4f);
  // 1.5 + 1.45 = 2.95 s, just short of 3 s; the next 0.1 s crosses it.
  app.runFor(1.45);
  EXPECT_EQ(popups().size(), 1u) << "still shown just before its lifetime ends";
  app.runFor(0.1);
  EXPECT_TRUE(popups().empty());
}

TEST_F(NoticeFixture, PopUpsStackInTheOrderTheyWereMadeAndRepeatsShowTwice) {
  area->mensagem("A", "same", 0, Color::red(), 5.0f);
  area->mensagem("B", "same", 0, Color::green(), 2.0f);
  area->mensagem("C", "same", 0, Color::cyan(), 5.0f);
  auto shown = popups();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]->titulo->text(), "A");
  EXPECT_EQ(shown[1]->titulo->text(), "B");
  EXPECT_EQ(shown[2]->titulo->text(), "C");
  app.runFor(2.5);
  shown = popups();
  ASSERT_EQ(shown.size(), 2u) << "the short one went first";
  EXPECT_EQ(shown[0]->titulo->text(), "A");
  EXPECT_EQ(shown[1]->titulo->text(), "C");
}

TEST_F(NoticeFixture, AnIconIsSetOnlyFromANonEmptyEntry) {
  struct Case {
    int idSprite;
    std::string expected;
  };
  // The template's own picture stays unless the entry names another.
  for (const Case& c : {Case{1, "coin"}, Case{0, "icon_aviso"}, Case{7, "icon_aviso"}, Case{-1, "icon_aviso"}}) {
    area->mensagem("t", "d", c.idSprite, Color::cyan(), 1.0f);
    // Pop-ups from earlier cases are still present, so the newest is taken from the back.
    EXPECT_EQ(popups().back()->Icon->sprite(), c.expected) << "idSprite " << c.idSprite;
  }
}

TEST_F(NoticeFixture, HubNoticesBecomePopUpsWhileTheAreaIsEnabled) {
  hub->infoMananger("Servidor Lotado, aguarde até que haja vagas.");
  hub->MsgSucess("Amigo Adicionado.");
  auto shown = popups();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->titulo->text(), "Erro!");
  EXPECT_EQ(shown[0]->msg->text(), "Servidor Lotado, aguarde até que haja vagas.");
  EXPECT_EQ(shown[0]->fill->color(), Color::red());
  EXPECT_FLOAT_EQ(shown[0]->timeColdown, 5.0f);
  EXPECT_EQ(shown[1]->titulo->text(), "Parabéns!");
  EXPECT_EQ(shown[1]->fill->color(), Color::cyan());

  area->gameObject().setActive(false);
  hub->infoMananger("hidden");
  EXPECT_EQ(popups().size(), 2u) << "a disabled area does not react";
  area->gameObject().setActive(true);
  // A doubled subscription would add two pop-ups here and give 4.
  hub->infoMananger("back");
  EXPECT_EQ(popups().size(), 3u) << "re-enabled, it subscribes once again (not twice)";
}

TEST_F(NoticeFixture, AnUnknownTemplateIsLoggedAndShowsNothing) {
  area->msgTemplate = "Missing";
  area->mensagem("t", "d", 0, Color::red(), 1.0f);
  EXPECT_TRUE(popups().empty());
  EXPECT_TRUE(app.log().contains("Missing"));
}

}  // namespace
}  // namespace tarrow::test

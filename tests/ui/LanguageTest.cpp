// The interface language switch: the word lists, both replacement passes and the start rule.
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/ui/Text.h"
#include "profile/StoredKeys.h"
#include "ui/language.h"

namespace tarrow::test {
namespace {

struct LanguageFixture : ::testing::Test {
  App app;
  GameObject* screen = app.createObject("screen");

  Text* label(const std::string& text) { return app.createObject("label", screen)->addComponent<Text>(text); }
  language* switcher() { return app.createObject("language")->addComponent<language>(); }
};

TEST_F(LanguageFixture, BothListsHave87EntriesWithTheirOwnSpaces) {
  language* l = switcher();
  l->ChangeLanguage();
  ASSERT_EQ(l->l_pt.size(), 87u);
  ASSERT_EQ(l->l_en.size(), 87u);
  EXPECT_EQ(l->l_pt[45], "voltar ");
  EXPECT_EQ(l->l_en[45], " back");
  EXPECT_EQ(l->l_pt[55], " espectador");
  EXPECT_EQ(l->l_pt[66], "Para entrar em sala personalizada");
  EXPECT_EQ(l->l_en[67], " enter the party code below");
  EXPECT_EQ(l->l_en[86], "Quit");
}

TEST_F(LanguageFixture, EnglishReplacesEqualLabelsAndPortugueseLabelsThatContainAWord) {
  struct Case {
    const char* shown;
    int to;  // language chosen
    const char* after;
  } cases[] = {
      {" jogar ", 1, "play"},
      {"Jogar agora", 1, "Jogar agora"},  // not equal to any entry
      {"ELIMINAÇÃO SOBREVIVA", 1, "Elimination survive"},  // accented letters compare in upper case
      {"guilda", 1, " guild"},  // the English entry as written
      {"Treino", 1, " training"},  // later entries compare with the new text
      {"Play now", 0, "jogar"},
      {"others", 0, "diversos"},  // the first of the repeated entries wins
      {" back", 0, "voltar "},
  };
  std::vector<Text*> labels;
  for (auto& c : cases) labels.push_back(label(c.shown));
  screen->setActive(false);  // hidden labels switch too
  language* l = switcher();
  app.step();
  for (int to : {1, 0}) {
    for (size_t i = 0; i < labels.size(); ++i) labels[i]->setText(cases[i].shown);
    l->SetLanguage(to);
    EXPECT_EQ(app.settings().getInt(keys::language), to);
    for (size_t i = 0; i < labels.size(); ++i)
      if (cases[i].to == to) { EXPECT_EQ(labels[i]->text(), cases[i].after) << "'" << cases[i].shown << "'"; }
  }
  EXPECT_TRUE(app.log().contains("texto: JOGAR_COMpare:JOGAR"));
  EXPECT_TRUE(app.log().contains("FOI___________________"));
}

TEST_F(LanguageFixture, StartSwitchesOnlyWhenEnglishWasStored) {
  struct Case {
    int stored;  // < 0: not stored
    const char* after;
  } cases[] = {{-1, "Salvar"}, {0, "Salvar"}, {1, "Save"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.stored);
    app.settings().deleteAll();
    app.log().clear();
    if (c.stored >= 0) app.settings().setInt(keys::language, c.stored);
    Text* save = label("Salvar");
    language* l = switcher();
    app.step();
    EXPECT_EQ(save->text(), c.after);
    EXPECT_EQ(l->currentLanguage, std::max(c.stored, 0));
    EXPECT_EQ(app.log().contains("texto: "), c.stored == 1) << "no pass runs unless English was stored";
  }
}

}  // namespace
}  // namespace tarrow::test

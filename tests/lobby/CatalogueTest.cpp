// The authored catalogue, the selection card, the room kinds and the room code.
#include <set>

#include <gtest/gtest.h>

#include "lobby/Catalogue.h"
#include "lobby/RoomKinds.h"
#include "lobby/mapas.h"
#include "platform/engine/App.h"

namespace tarrow {
namespace {

// Checks the data behind the lobby's choices: the course catalogue, the card that steps through
// it, and the options, names and codes of rooms. The catalogue tests read the shipped file through
// the App's shared instance, or feed JSON text to loadText(), which answers with an empty string
// or the reason for refusal. The card is driven on a bare mapas object with two texts. The random
// draws are sampled many times from a seeded generator, and their ranges are read from what turned
// up.
TEST(Catalogue, ShippedFileHoldsEveryCourseOnceSharedByBothLists) {
  App app;
  Catalogue& c = app.shared<Catalogue>();
  ASSERT_EQ(c.courses().size(), 8u);
  std::set<std::string> titles;
  for (const ModGame& m : c.courses()) {
    titles.insert(m.NameMod);
    EXPECT_EQ(c.byScene(m.NameScene), &m) << m.NameMod;
  }
  EXPECT_EQ(titles, (std::set<std::string>{"Super ice block", "Jungle Adventure", "Fire Tower", "Jungle Training",
                                           "Fall Glass", "Battle Ice", "Treino", "Classificatória da Selva"}));
  // Stops the test here if the list is short, since custom(2) is dereferenced next.
  ASSERT_GE(c.modgame.size(), 3u);
  EXPECT_EQ(c.custom(2)->NameMod, "Treino");
  EXPECT_EQ(c.custom(2)->category, ModGame::Category::Free);
  EXPECT_GE(c.modgameRankead.size(), 3u);
  // The same course in both lists is the same record, so match state is shared.
  EXPECT_EQ(c.ranked(0), c.custom(0));
  // An index below zero or one past the end gives null instead of reaching outside the list.
  EXPECT_EQ(c.custom(-1), nullptr);
  EXPECT_EQ(c.ranked(static_cast<int>(c.modgameRankead.size())), nullptr);
  EXPECT_FALSE(c.roomSizes.empty());
  EXPECT_EQ(c.byScene("nowhere"), nullptr);
}

TEST(Catalogue, FaultyFilesAreRefusedWithTheReasonAndKeepWhatWasThere) {
  Catalogue c;
  // Courses b and c leave out the category and the time, so the same text also shows the defaults.
  const std::string good = R"({"courses":[{"NameMod":"A","NameScene":"a","category":"Run"},
      {"NameMod":"B","NameScene":"b"},{"NameMod":"C","NameScene":"c"}],
      "custom":["a","b","c"],"ranked":["a"],"roomSizes":[{"modo":"2","maxPlayers":2}]})";
  ASSERT_EQ(c.loadText(good, "good"), "");
  EXPECT_EQ(c.custom(0)->category, ModGame::Category::Run);
  EXPECT_EQ(c.custom(1)->TimeGame, 180.0f) << "unset fields keep the record's defaults";

  struct Case {
    const char* what;
    std::string text;
    // A fragment of the message is enough, so the wording around it can change freely.
    const char* reason;
  } cases[] = {
      {"not json", "{oops", "not a JSON object"},
      {"unknown category", R"({"courses":[{"NameMod":"A","NameScene":"a","category":"Swim"}]})", "category"},
      {"no scene", R"({"courses":[{"NameMod":"A"}]})", "NameScene"},
      {"same scene twice", R"({"courses":[{"NameMod":"A","NameScene":"a"},{"NameMod":"B","NameScene":"a"}]})",
       "used twice"},
      {"custom names no course", R"({"courses":[{"NameMod":"A","NameScene":"a"}],"custom":["a","a","z"]})",
       "names no course"},
      {"too few custom", R"({"courses":[{"NameMod":"A","NameScene":"a"}],"custom":["a","a"],"ranked":["a"]})",
       "at least 3"},
      {"spawn bounds", R"({"courses":[{"NameMod":"A","NameScene":"a","MinSpeedSpawn":5,"MaxSpeedSpawn":1}]})",
       "MinSpeedSpawn"},
  };
  // All cases load into the same catalogue, one after another, so a refused text that replaced the
  // list even in part would disturb the three entries counted below.
  for (const Case& k : cases) {
    std::string reason = c.loadText(k.text, "file.json");
    EXPECT_NE(reason.find(k.reason), std::string::npos) << k.what << ": " << reason;
    EXPECT_NE(reason.find("file.json"), std::string::npos) << k.what;
    EXPECT_EQ(c.modgame.size(), 3u) << k.what;
  }
}

TEST(Catalogue, MissingFileIsLoggedNotFatal) {
  AppOptions o;
  // Set before the App is built, because the options are handed to its constructor.
  o.config.set("assets.dir", "/nonexistent");
  App app(o);
  EXPECT_TRUE(app.shared<Catalogue>().modgame.empty());
  EXPECT_TRUE(app.log().contains("catalogue not loaded"));
}

TEST(SelectionCard, StepsStopAtTheEndsAndRefreshTheCard) {
  App app;
  Catalogue& c = app.shared<Catalogue>();
  GameObject* card = app.createObject("card");
  mapas m;
  m.Sala_C_tituloTxt = card->addComponent<Text>();
  m.Sala_C_modoSelecionado = card->addComponent<Text>("x");
  m.setOptions(c);
  // A step back from entry 0 stays at 0, and the title must still match that entry.
  m.NextAndBackMapa(c, false);
  EXPECT_EQ(m.currentSelectMapa, 0);
  EXPECT_EQ(m.Sala_C_tituloTxt->text(), c.custom(0)->NameMod);
  int last = static_cast<int>(c.modgame.size()) - 1;
  // Makes three steps more than are needed to reach the end, so the surplus ones have to be
  // ignored.
  for (int i = 0; i < last + 3; ++i) m.NextAndBackMapa(c, true);
  EXPECT_EQ(m.currentSelectMapa, last);
  EXPECT_EQ(m.Sala_C_tituloTxt->text(), c.custom(last)->NameMod);

  for (size_t i = 0; i < m.modos.size() + 2; ++i) m.NextAndBackMod(true);
  EXPECT_EQ(m.currentSelectMod, static_cast<int>(m.modos.size()) - 1);
  // The sizes and the mode names are parallel lists: one index selects from both.
  EXPECT_EQ(m.maxPlayerSelectd, m.maxPlayersModo.back());
  EXPECT_EQ(m.Sala_C_modoSelecionado->text(), m.modos.back());
}

TEST(RoomKinds, TableAndSizes) {
  // The result is compared by address: find() returns the table's own entry, not a copy.
  EXPECT_EQ(roomkinds::find("x1"), &roomkinds::all[2]);
  EXPECT_EQ(roomkinds::find("duel"), nullptr);
  net::RoomOptions ranked = roomOptions(roomkinds::rankead, 4);
  EXPECT_EQ(ranked.maxPlayers, 3);
  EXPECT_TRUE(ranked.isVisible && ranked.isOpen);
  EXPECT_EQ(ranked.propertiesListedInLobby, (std::vector<std::string>{"mapa", "mod"}));
  // A Value holds a type as well as a number, so the comparison needs an int32_t 4, not just any
  // 4.
  EXPECT_EQ(ranked.customProperties.at("mapa"), net::Value(int32_t{4}));
  // The third argument sets the size of a custom room; the ranked call above leaves it out and
  // gets its kind's own 3.
  net::RoomOptions custom = roomOptions(roomkinds::custom, 1, 6);
  EXPECT_EQ(custom.maxPlayers, 6);
  EXPECT_FALSE(custom.isVisible);
  EXPECT_EQ(custom.playerTtlMs, 10000);
  EXPECT_TRUE(custom.propertiesListedInLobby.empty());
  net::RoomOptions training = roomOptions(roomkinds::training, 2);
  EXPECT_EQ(training.maxPlayers, 1);
  EXPECT_FALSE(training.isOpen || training.isVisible);

  // Cards 0 and 1 are raised to the smallest room of 2, and 2, 3 and 8 stand for themselves; 9 is
  // out of range and gives no size.
  for (auto [card, size] : {std::pair{0, 2}, {1, 2}, {2, 2}, {3, 3}, {8, 8}}) EXPECT_EQ(customRoomSize(card), size);
  EXPECT_FALSE(customRoomSize(9));
}

TEST(RoomKinds, DrawsStayInTheirRanges) {
  // A fixed seed makes every run draw the same values, so a failure can be repeated.
  Random r(7);
  std::set<char> seen;
  std::set<int> mapas1, mapas4;
  for (int i = 0; i < 2000; ++i) {
    std::string code = roomCode(r);
    ASSERT_EQ(code.size(), 4u);
    EXPECT_TRUE(std::isalpha(code[0]) && std::isdigit(code[1]) && std::isalpha(code[2]) && std::isdigit(code[3]));
    seen.insert(code.begin(), code.end());
    mapas1.insert(rankedMapa(r, 1));
    mapas4.insert(rankedMapa(r, 4));
    // Cuts off the five-character prefix; stoi throws if no number follows it.
    int n = std::stoi(rankedRoomName(r).substr(5));
    EXPECT_TRUE(n >= 10 && n <= 9999);
    n = std::stoi(duelRoomName(r).substr(3));
    EXPECT_TRUE(n >= 0 && n <= 998);
  }
  for (char never : {'9', 'I', 'L', 'M', 'N'}) EXPECT_EQ(seen.count(never), 0u) << never;
  // The letters are not one unbroken run: R occurs although L, M and N do not.
  EXPECT_EQ(seen.count('R'), 1u);
  EXPECT_EQ(mapas1, std::set<int>{0});
  // With 4 entries the draw covers 0 to 2; with 1 entry it still gives 0.
  EXPECT_EQ(mapas4, (std::set<int>{0, 1, 2})) << "the last ranked entry is never drawn";
  EXPECT_EQ(letra(13), "N");
  // Index 13 is the last with a letter, though N does not turn up in room codes.
  EXPECT_EQ(letra(14), "");
}

}  // namespace
}  // namespace tarrow

// The rows the menu adds at run time (ranking, mail, friends, roster, room list, notices) come
// from their screen file: drawn in a window at the size of the list cell they fill, every part
// stands inside its row and no two parts lie on each other.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/WindowFixture.h"
#include "lobby/ListFriendUI.h"
#include "lobby/PlayerListEntry.h"
#include "lobby/RoomListEntry.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "profile/ListRankUI.h"
#include "scenes/MenuPrefabs.h"
#include "ui/TypeMsgSystem.h"

namespace tarrow::test {
namespace {

// One kind of row and the way to bring it to a filled state. The test creates `prefab` inside a
// grid cell of the given size, lets it start, runs `fill` on it and then measures what was drawn.
// `name` becomes the suffix of the test's name, so two cases may share a prefab but not a name.
struct RowCase {
  const char* name;
  const char* prefab;
  int cellWidth, cellHeight;  ///< canvas units, as the list that holds the row lays it out
  std::function<void(GameObject& row)> fill;  ///< what the game writes into it
};
// googletest finds this by argument lookup and prints the case's name on a failure instead of the
// struct's raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// Switches a direct part of the row on or off. A failed ASSERT returns from this helper alone, so
// the rest of the fill still runs, but the test is already marked failed.
void show(GameObject& row, const char* child, bool on = true) {
  GameObject* o = row.find(child);
  ASSERT_TRUE(o) << child;
  o->setActive(on);
}

// The texts and pictures are sample content. A part that is left hidden is not measured, so each
// fill turns on the optional parts that have to fit together.
const RowCase kRows[] = {
    {"Ranking", "ListRankUI", 820, 56,
     [](GameObject& o) {
       auto* row = o.getComponent<ListRankUI>();
       row->nome->setText("Turista43255");
       row->rank->setText("1");
       row->trofeu->setText("12500");
       row->avatar->setSprite("avatar_3");
       row->setMedal(1);
       show(o, "verificado");
     }},
    {"OwnRanking", "MyRankUI", 820, 56,
     [](GameObject& o) {
       auto* row = o.getComponent<ListRankUI>();
       row->nome->setText("Bruna");
       row->rank->setText("148");
       row->trofeu->setText("37");
       row->avatar->setSprite("avatar_9");
     }},
    {"Mail", "CorreioRow", 780, 72,
     [](GameObject& o) {
       // The mail row is reached by position and type: its first child must carry the Text for the
       // number, and an InputField must sit somewhere below the row.
       o.transform().child(0)->getComponent<Text>()->setText("01");
       o.getComponentInChildren<InputField>()->setText("Equipe Tarrow: Bem-vindo à temporada!");
     }},
    {"Friend", "ListFriendUI", 780, 56,
     [](GameObject& o) {
       auto* row = o.getComponent<ListFriendUI>();
       row->nome->setText("Caio");
       row->online->setText("<color=cyan>Online</color>");
       show(o, "verificado");
     }},
    {"RosterOfAnother", "PlayerListEntry", 600, 64,
     [](GameObject& o) {
       auto* row = o.getComponent<PlayerListEntry>();
       row->ownerId = 99;  // someone else's row, seen by the room's master
       row->PlayerNameText->setText("Anna");
       row->icon->setSprite("avatar_1");
       row->PlayerColorImage->setColor(PlayerListEntry::colorOf(0));
       for (const char* part : {"verificado", "vip", "kick", "addFriend", "PlayerReadyImage"}) show(o, part);
       // The ready button is off here while the kick and friend buttons are on; the next case
       // shows the ready button without those two, so both arrangements of the same prefab are
       // measured.
       show(o, "PlayerReadyButton", false);
     }},
    {"RosterOwn", "PlayerListEntry", 600, 64,
     [](GameObject& o) {
       auto* row = o.getComponent<PlayerListEntry>();
       row->ownerId = 99;
       row->PlayerNameText->setText("Turista89461");
       row->icon->setSprite("avatar_0");
       row->PlayerColorImage->setColor(PlayerListEntry::colorOf(1));
       for (const char* part : {"PlayerReadyButton", "PlayerReadyImage", "verificado"}) show(o, part);
     }},
    {"RoomList", "RoomListEntry", 780, 56,
     [](GameObject& o) { o.getComponent<RoomListEntry>()->Initialize("Sala do Caio", 2, 5); }},
    {"Notice", "MsgSystem", 420, 112,
     [](GameObject& o) {
       auto* notice = o.getComponent<TypeMsgSystem>();
       notice->titulo->setText("Erro!");
       notice->msg->setText("Resgate feito com sucesso, aguarde 60s para utilizar outro.");
       notice->fill->setColor(Color::red());
     }},
};

class RowTemplates : public WindowFixture, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowTemplates, EveryPartStandsInsideItsRowAndNoneLiesOnAnother) {
  const RowCase& c = GetParam();
  registerMenuPrefabs(*app);
  // A canvas with one grid whose cell is the row's size. The list is 40 units taller than the
  // cell, so Ranking gets an 820 by 96 list with an 820 by 56 cell.
  std::string screen = R"({ "objects": [ { "name": "Canvas",
      "components": [ { "type": "Canvas", "referenceResolution": [1280, 720], "expand": true } ],
      "children": [ { "name": "list", "rect": { "size": [)" +
                       std::to_string(c.cellWidth) + ", " + std::to_string(c.cellHeight + 40) +
                       R"(] }, "components": [ { "type": "GridLayout", "cellSize": [)" + std::to_string(c.cellWidth) +
                       ", " + std::to_string(c.cellHeight) + R"(] } ] } ] } ] })";
  ASSERT_TRUE(loadSceneText(*app, screen, "rows-test.json"));
  // The grid must be the parent, since its layout gives the row the cell's size.
  GameObject* row = app->instantiate(c.prefab, Vec3(0.0f), maths::identity(), app->find("Canvas/list"));
  ASSERT_TRUE(row) << "the template " << c.prefab << " comes from its screen file";
  frames(2);  // the row starts (and hides what its Start hides) before the game fills it
  c.fill(*row);
  // The painter answers from what it has drawn, so the filled row needs frames of its own before
  // its rectangles are read.
  frames(2);

  const render::WidgetPainter& painter = shell->painter();
  auto rowRect = painter.drawnRect(row->getComponent<Image>());
  if (!rowRect) rowRect = painter.drawnRect(row->getComponent<Button>());  // a row that is a key
  ASSERT_TRUE(rowRect) << "the row's card is drawn";
  struct Part {
    std::string path;
    render::WidgetPainter::ScreenRect rect;
    const GameObject* object;
  };
  std::vector<Part> parts;
  // Direct children alone become parts; a widget nested deeper is not compared here.
  for (GameObject* o : row->transform().children()) {
    if (!o->activeInHierarchy()) continue;
    for (auto& owned : o->components()) {
      Component* widget = owned.get();
      // Graphics and controls take up space on screen; other components have no rectangle to
      // compare.
      if (!dynamic_cast<Graphic*>(widget) && !dynamic_cast<Selectable*>(widget)) continue;
      // An Image without a sprite on a control's object is left out, as the control adds its own
      // rectangle for the same object.
      if (auto* image = dynamic_cast<Image*>(widget); image && image->sprite().empty() && o->getComponent<Selectable>())
        continue;  // a control's own body
      if (auto r = painter.drawnRect(widget)) parts.push_back({o->name(), *r, o});
    }
  }
  // Keeps the loops below from passing on an empty row. It counts widgets, not objects: a button
  // with a picture of its own adds two.
  ASSERT_GE(parts.size(), 3u) << "the row's parts are drawn";
  for (const Part& p : parts) {
    // One pixel of slack on each side absorbs rounding: in a row that starts at x 100, a part may
    // start at 99.
    EXPECT_GE(p.rect.min.x, rowRect->min.x - 1) << p.path << " sticks out of its row";
    EXPECT_GE(p.rect.min.y, rowRect->min.y - 1) << p.path << " sticks out of its row";
    EXPECT_LE(p.rect.max.x, rowRect->max.x + 1) << p.path << " sticks out of its row";
    EXPECT_LE(p.rect.max.y, rowRect->max.y + 1) << p.path << " sticks out of its row";
  }
  // `j` starts after `i`, so a pair is compared once and never with itself.
  for (size_t i = 0; i < parts.size(); ++i)
    for (size_t j = i + 1; j < parts.size(); ++j) {
      if (parts[i].object == parts[j].object) continue;  // a button and its own picture
      // The shared width is the smaller right edge minus the larger left edge: parts at 10 to 50
      // and 45 to 80 share 5, while parts at 10 to 40 and 45 to 80 give -5, which means they are
      // apart.
      float w = std::min(parts[i].rect.max.x, parts[j].rect.max.x) - std::max(parts[i].rect.min.x, parts[j].rect.min.x);
      float h = std::min(parts[i].rect.max.y, parts[j].rect.max.y) - std::max(parts[i].rect.min.y, parts[j].rect.min.y);
      // Parts overlap when both sides exceed a pixel. Neighbours on one line share their height,
      // but their width is zero or less, so they pass.
      EXPECT_FALSE(w > 1.0f && h > 1.0f) << parts[i].path << " lies on " << parts[j].path;
    }
  for (const Text* caption : painter.overflowingCaptions())
    ADD_FAILURE() << "\"" << caption->plainText() << "\" does not fit its button";
  EXPECT_TRUE(painter.missingArt().empty()) << "every picture of the row has its art";
}

// The suffix must be unique and made of letters and digits, which is why it comes from `name` and
// not from the prefab that the two roster cases share.
INSTANTIATE_TEST_SUITE_P(Menu, RowTemplates, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarrow::test

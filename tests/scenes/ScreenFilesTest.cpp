// Every shipped screen file: it loads without a fault, and on every panel of it, at a 720p,
// 1080p and phone-wide window, the widgets a player can operate lie inside the window, are
// big enough for a thumb and never overlap one another; and every caption changes language.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "fixtures/FindObject.h"
#include "platform/engine/App.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/EditarHudScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/LobyScene.h"
#include "ui/language.h"

namespace tarrow::test {
namespace {

constexpr float kThumb = 48.0f;  ///< pixels: the least height of a control at 720p

struct Window {
  Vec2 pixels;
  const char* name;
};
// The phone window keeps the 1080 height and only widens, 2400 against 1920 pixels, so it
// exercises anchoring at the sides rather than the vertical fit.
constexpr Window kWindows[] = {{{1280, 720}, "720p"}, {{1920, 1080}, "1080p"}, {{2400, 1080}, "phone"}};

// All three scenes are registered whichever one is loaded, so the same helper serves every
// parameter. A failed ASSERT_TRUE returns from this helper only, which is why it returns void.
void buildScene(App& app, const std::string& scene) {
  registerLobyScene(app);
  registerLoadingScene(app);
  registerEditarHudScene(app);
  ASSERT_TRUE(app.scenes().load(scene));
}

// The result is a snapshot of pointers, so callers may switch objects on and off while walking it.
// It holds only as long as none of the objects is destroyed.
std::vector<GameObject*> everything(App& app) {
  std::vector<GameObject*> out;
  for (GameObject* o : app.world().objects())
    if (!o->isDestroyed()) out.push_back(o);
  return out;
}

/// A panel a player sees on its own: a screen under the canvas or a touch-blocking panel.
bool isPanel(const GameObject& o) {
  // Two cases count: a direct child of the canvas with a RectTransform, or, at whatever depth, an
  // object whose Image blocks touches.
  const GameObject* parent = o.transform().parent();
  if (parent && parent->getComponent<Canvas>() && o.getComponent<RectTransform>()) return true;
  auto* image = o.getComponent<Image>();
  return image && image->blocksTouches();
}

std::string pathOf(const GameObject& o) {
  const GameObject* parent = o.transform().parent();
  return parent ? pathOf(*parent) + "/" + o.name() : o.name();
}

/// Shows the panel as the game would: the other panels and screens hidden, its chain shown.
void showOnly(GameObject& panel, const std::vector<GameObject*>& panels) {
  // Hiding comes first and showing second, because an ancestor of the panel may itself be in the
  // list and would otherwise end up hidden along with the panel. Panels nested inside the shown
  // one stay hidden and get their own turn.
  for (GameObject* p : panels) p->setActive(false);
  for (GameObject* o = &panel; o; o = o->transform().parent()) o->setActive(true);
}

class ScreenFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ScreenFileTest, LoadsWithoutAFault) {
  App app;
  buildScene(app, GetParam());
  // The search is for the lowercase word anywhere in a line, so a single logged line containing it
  // fails the screen.
  for (const auto& line : app.log().lines())
    EXPECT_EQ(line.text.find("error"), std::string::npos) << line.text;
  EXPECT_NE(app.find("Canvas")->getComponent<Canvas>(), nullptr) << "laid out on a reference canvas";
}

TEST_P(ScreenFileTest, EveryPanelFitsEveryWindowWithThumbSizedControlsThatNeverOverlap) {
  App app;
  buildScene(app, GetParam());
  std::vector<GameObject*> panels;
  for (GameObject* o : everything(app))
    if (isPanel(*o)) panels.push_back(o);
  ASSERT_FALSE(panels.empty());
  auto* canvas = app.find("Canvas")->getComponent<Canvas>();

  for (GameObject* panel : panels) {
    // Only active flags change here, so the panel list gathered above stays valid for the whole
    // loop.
    showOnly(*panel, panels);
    for (const Window& window : kWindows) {
      // The order matters: the window size sets the layout, the active grids are then arranged by
      // hand since no frame runs in this loop, and only after that are the rectangles read.
      canvas->setPixelSize(window.pixels);
      for (GameObject* o : everything(app))
        if (auto* grid = o->getComponent<GridLayout>(); grid && o->activeInHierarchy()) grid->arrange();
      std::vector<std::pair<const Selectable*, Rect>> live;
      for (GameObject* o : everything(app)) {
        auto* control = o->getComponent<Selectable>();
        // A control under another panel cannot be pressed, so its size and overlaps do not count
        // while that panel covers it.
        if (!control || !control->isActiveAndEnabled() || control->coveredByPanel()) continue;
        auto* slider = dynamic_cast<Slider*>(control);
        if (slider && !slider->interactable()) continue;  // a bar that only shows progress
        live.emplace_back(control, control->getComponent<RectTransform>()->screenRect());
      }
      std::string where = pathOf(*panel) + " at " + window.name;
      for (size_t i = 0; i < live.size(); ++i) {
        const auto& [control, r] = live[i];
        std::string name = pathOf(control->gameObject());
        // Half a pixel of slack absorbs rounding: at 1280 wide a right edge of 1280.4 passes and
        // 1281 fails.
        EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= window.pixels.x + 0.5f &&
                    r.max.y <= window.pixels.y + 0.5f)
            << name << " leaves the window, " << where;
        // The thumb size is given in 720p pixels, so only that window is measured against it, and
        // only by height.
        if (window.pixels.y == 720.0f) EXPECT_GE(r.height(), kThumb - 0.01f) << name << " is too small, " << where;
        for (size_t j = i + 1; j < live.size(); ++j) {
          const Rect& s = live[j].second;
          // The shared span is the smaller far edge minus the larger near edge. Spans 100 to 200
          // and 190 to 300 share 200 - 190 = 10 pixels, while separate ones give a negative
          // number. Both directions must exceed half a pixel, so controls that merely touch pass.
          float across = std::min(r.max.x, s.max.x) - std::max(r.min.x, s.min.x);
          float up = std::min(r.max.y, s.max.y) - std::max(r.min.y, s.min.y);
          EXPECT_FALSE(across > 0.5f && up > 0.5f)
              << name << " overlaps " << pathOf(live[j].first->gameObject()) << ", " << where;
        }
      }
    }
  }
}

TEST_P(ScreenFileTest, EveryCaptionChangesToEnglishAndBack) {
  App app;  // the file alone: texts the game writes at run time are not captions
  ASSERT_TRUE(loadSceneFile(app, app.assetsDir() / "screens" / (std::string(GetParam()) + ".json")));
  // Only texts with a letter are captions, so a bare number is left out. Bytes from 0x80 up count
  // as letters because accented characters are stored as UTF-8, and unsigned char keeps isalpha
  // within its defined range.
  std::vector<std::pair<Text*, std::string>> captions;
  for (GameObject* o : everything(app))
    for (Text* t : o->getComponents<Text>())
      if (std::any_of(t->text().begin(), t->text().end(), [](unsigned char c) { return std::isalpha(c) || c >= 0x80; }))
        captions.emplace_back(t, t->text());
  ASSERT_FALSE(captions.empty());
  auto* words = app.createObject("language")->addComponent<language>();
  app.step();
  words->SetLanguage(language::kEnglish);
  // English words come from two places, the l_en list and the second half of each captions pair.
  // Both go through comparable(), as the shown text does, so the two sides are matched in the same
  // form.
  std::set<std::string> english;
  for (const auto& entry : words->l_en) english.insert(language::comparable(entry));
  for (const auto& [portuguese, translated] : words->captions) english.insert(language::comparable(translated));
  for (auto& [text, before] : captions)
    EXPECT_TRUE(english.count(language::comparable(text->text())))
        << pathOf(text->gameObject()) << ": '" << before << "' has no English caption";
  // The expected texts were taken before the language component existed, so this compares with
  // what the file itself says.
  words->SetLanguage(0);
  for (auto& [text, before] : captions)
    EXPECT_EQ(language::comparable(text->text()), language::comparable(before))
        << pathOf(text->gameObject()) << " does not come back to Portuguese";
}

/// Every "color" a JSON tree writes as numbers, with where it stands.
void numberColours(const nlohmann::json& j, const std::string& where, std::vector<std::string>& found) {
  if (j.is_object()) {
    for (auto& [key, value] : j.items()) {
      // An object's name, when it has one, replaces the key in the path. In loading.json,
      // {"name":"btn","color":[1,0,0,1]} is reported as "loading.json/btn: [1,0,0,1]". A colour
      // written as a string is not reported.
      std::string at = where + "/" + (j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : key);
      if (key == "color" && value.is_array()) found.push_back(at + ": " + value.dump());
      else numberColours(value, at, found);
    }
  } else if (j.is_array()) {
    for (const auto& value : j) numberColours(value, where, found);
  }
}

TEST(ScreenFiles, EveryColourIsANamedEntryOfTheStylesPalette) {
  // The look has one home: a screen names its colours from assets/ui/style.json's palette.
  App app;
  std::vector<std::string> numbered;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(app.assetsDir() / "screens")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    // With exceptions switched off, malformed JSON gives a discarded value, so the next line can
    // name the file that failed.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << entry.path();
    numberColours(doc, entry.path().filename().string(), numbered);
  }
  for (const std::string& colour : numbered) ADD_FAILURE() << colour << " is written as numbers, not a palette name";
}

// The suffix drops the leading underscores, so "__Loby" runs as "Loby" and "loading" stays as it
// is. A new screen needs an entry here and its registration in buildScene.
INSTANTIATE_TEST_SUITE_P(Shipped, ScreenFileTest, ::testing::Values("__Loby", "loading", "__editarhud"),
                         [](const auto& info) { return std::string(info.param[0] == '_' ? info.param + 2 : info.param); });

}  // namespace
}  // namespace tarrow::test

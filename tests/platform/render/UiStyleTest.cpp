// The style file the painter reads: the shipped one loads with every face on disk, and a
// broken one is refused with the file and the entry named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "fixtures/TempFolder.h"
#include "platform/render/UiStyle.h"

namespace tarrow::render {
namespace {

// The path is built on the TARROW_SOURCE_DIR macro, so the tests read the style in the source tree
// and not a copy beside the test program.
std::filesystem::path shippedStyle() { return std::filesystem::path(TARROW_SOURCE_DIR) / "assets/ui/style.json"; }

// The file is parsed anew on each call, so a case can damage its own copy and leave the next one
// whole. A missing or malformed file makes parse throw, which fails the test that asked.
nlohmann::json shippedJson() {
  std::ifstream in(shippedStyle());
  return nlohmann::json::parse(in);
}

TEST(UiStyle, TheShippedStyleLoadsWithItsFacesOnDiskAndSymbolsForButtonNames) {
  UiStyleResult loaded = loadUiStyle(shippedStyle());
  ASSERT_EQ(loaded.error, "");
  const UiStyle& s = loaded.style;
  for (const std::string& face : {s.fonts.title, s.fonts.body, s.fonts.bodyBold, s.fonts.icons})
    EXPECT_TRUE(std::filesystem::exists(face)) << face << " (installed by scripts/install-deps.sh)";
  EXPECT_GE(s.button.minHeight, 48.0f) << "a thumb's size at 720 lines";
  EXPECT_NE(s.accent("Loja"), s.accent("Lobby")) << "one accent per screen";
  // An unknown screen name isn't an error: it gets the same colour as "default".
  EXPECT_EQ(s.accent("a screen with no accent of its own"), s.accent("default"));
  // The longest matching part of the name wins; a name that matches nothing gets "any".
  EXPECT_EQ(s.symbolFor("btn_confirm"), 0xf00cu);
  EXPECT_EQ(s.symbolFor("btn_abrirRecuperacao"), 0xf084u);
  EXPECT_EQ(s.symbolFor("TXT_Gemas", false), 0xf219u);
  EXPECT_EQ(s.symbolFor("zzz"), 0xf054u);
  // With false, a name that matches nothing gives 0 instead of the fallback symbol; a name that
  // does match, such as TXT_Gemas above, still gets its own.
  EXPECT_EQ(s.symbolFor("zzz", false), 0u);
}

struct Breakage {
  // Becomes part of the test's name, so it must be unique and hold letters, digits or underscores,
  // as gtest requires.
  const char* name;
  // Edits the parsed style in place; it may also replace the whole document, as NotAnObject does
  // with an array.
  std::function<void(nlohmann::json&)> breakIt;
  const char* entry;  // what the error must name
};

class BrokenStyle : public ::testing::TestWithParam<Breakage> {};

TEST_P(BrokenStyle, IsRefusedNamingTheFileAndTheEntry) {
  test::TempFolder folder("style");
  nlohmann::json j = shippedJson();
  GetParam().breakIt(j);
  auto file = folder.path / "style.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // loadUiStyle opens the file.
  std::ofstream(file) << j.dump(2);
  UiStyleResult loaded = loadUiStyle(file);
  EXPECT_NE(loaded.error.find(file.string()), std::string::npos) << loaded.error;
  // The entries carry their quotes, so "palette.card" must appear as a whole name and a longer one
  // that begins the same doesn't pass.
  EXPECT_NE(loaded.error.find(GetParam().entry), std::string::npos) << loaded.error;
}

INSTANTIATE_TEST_SUITE_P(
    UiStyle, BrokenStyle,
    ::testing::Values(
        Breakage{"MissingColour", [](auto& j) { j["palette"].erase("card"); }, "\"palette.card\""},
        Breakage{"ColourByName", [](auto& j) { j["palette"]["button"] = "yellow"; }, "\"palette.button\""},
        Breakage{"BadAccent", [](auto& j) { j["accents"]["Loja"] = "#12"; }, "\"accents.Loja\""},
        Breakage{"NoDefaultAccent", [](auto& j) { j["accents"].erase("default"); }, "\"accents.default\""},
        Breakage{"SizeAsText", [](auto& j) { j["type"]["caption"] = "big"; }, "\"type.caption\""},
        Breakage{"NegativeRadius", [](auto& j) { j["radius"]["card"] = -4; }, "\"radius.card\""},
        Breakage{"MissingGroup", [](auto& j) { j.erase("outline"); }, "\"outline\""},
        Breakage{"SymbolNotHex", [](auto& j) { j["symbols"]["close"] = "x"; }, "\"symbols.close\""},
        Breakage{"SymbolOutsideTheIconFont", [](auto& j) { j["symbols"]["close"] = "41"; }, "\"symbols.close\""},
        Breakage{"NotAnObject", [](auto& j) { j = nlohmann::json::array({1, 2}); }, "not a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UiStyle, AFileThatCannotBeReadSaysSo) {
  UiStyleResult loaded = loadUiStyle("/nonexistent/style.json");
  // The whole message is compared here: the path as it was passed, then the reason.
  EXPECT_EQ(loaded.error, "/nonexistent/style.json: cannot be read");
}

}  // namespace
}  // namespace tarrow::render

/*
 * Feeds marked-up strings to parseRichText() and compares the runs it returns, piece by piece,
 * with a table of expected text, colour, size and boldness. Each table row becomes a test of its
 * own, named after its first field.
 */
#include <gtest/gtest.h>

#include "platform/render/RichText.h"

namespace tarrow::render {
namespace {

constexpr Color kBase{0.9f, 0.9f, 0.9f, 1};

struct Expected {
  std::string text;
  Color color;
  float size;
  bool bold;
};

struct RichCase {
  const char* name;
  const char* markup;
  std::vector<Expected> runs;
};

class RichTextCases : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextCases, ParsesIntoStyledRuns) {
  // kBase and 14 are the style in force outside any tag, which a run falls back to once its tags
  // are closed.
  auto runs = parseRichText(GetParam().markup, kBase, 14);
  // Stops the test on a wrong count, since the loop below indexes both lists with the same i.
  ASSERT_EQ(runs.size(), GetParam().runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].text, GetParam().runs[i].text);
    EXPECT_EQ(runs[i].color, GetParam().runs[i].color);
    EXPECT_EQ(runs[i].size, GetParam().runs[i].size);
    EXPECT_EQ(runs[i].bold, GetParam().runs[i].bold);
  }
}

const Color kRed{1, 0, 0, 1}, kCyan{0, 1, 1, 1}, kYellow{1, 1, 0, 1};

// An inner tag changes its own property and inherits the rest: the "8" is red and still 80 high. A
// tag that cannot be understood stays in the text as written, while a closing tag with nothing to
// close vanishes without splitting the run, which is why the banana case keeps its opening tag
// alone. Hex 80 as alpha is 128 of 255.
INSTANTIATE_TEST_SUITE_P(
    Markup, RichTextCases,
    ::testing::Values(
        RichCase{"Plain", "Jogador", {{"Jogador", kBase, 14, false}}},
        RichCase{"NamedColour", "<color=cyan>Online</color>", {{"Online", kCyan, 14, false}}},
        RichCase{"MasterSuffix", "Bia<color=red>  (LIDER)</color>", {{"Bia", kBase, 14, false}, {"  (LIDER)", kRed, 14, false}}},
        RichCase{"CounterNesting",
                 "Jogadores:<size=80>3/<color=red>8</color></size>",
                 {{"Jogadores:", kBase, 14, false}, {"3/", kBase, 80, false}, {"8", kRed, 80, false}}},
        RichCase{"BoldAroundColour",
                 "<b><color=yellow>Tarrow</color></b>!",
                 {{"Tarrow", kYellow, 14, true}, {"!", kBase, 14, false}}},
        RichCase{"HexWithAlpha", "<color=#FF000080>x</color>", {{"x", {1, 0, 0, 128.0f / 255.0f}, 14, false}}},
        RichCase{"UnknownColourIsText", "<color=banana>x</color>", {{"<color=banana>x", kBase, 14, false}}},
        RichCase{"UnclosedTagRunsToTheEnd", "a<size=20>b", {{"a", kBase, 14, false}, {"b", kBase, 20, false}}},
        RichCase{"StrayCloseIsDropped", "a</b>b", {{"ab", kBase, 14, false}}},
        RichCase{"NotATag", "1 < 2 > 0", {{"1 < 2 > 0", kBase, 14, false}}},
        RichCase{"BadSizeIsText", "<size=big>x", {{"<size=big>x", kBase, 14, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarrow::render

/*
 * Feeds well-formed and damaged backend answers to the parsers and compares the results. Rankings
 * become rows of strings, positions, mailboxes and decimals become optionals, and the remaining
 * answers become yes or no. Unreadable text is an ordinary outcome, shown by an empty list, an
 * empty optional or false.
 */
#include <gtest/gtest.h>

#include "profile/BackendAnswers.h"

namespace tarrow::test {
namespace {

using namespace answers;

TEST(BackendAnswers, RankingRowsComeInAnswerOrder) {
  auto rows = parseRanking(R"([{"name":"a","trofeus":"9","selected_Avatar":"2"},{"name":"b","trofeus":"7","selected_Avatar":"0"}])");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "a");
  EXPECT_EQ(rows[0].trofeus, "9");
  EXPECT_EQ(rows[0].selected_Avatar, "2");
  EXPECT_EQ(rows[1].name, "b");
  EXPECT_EQ(rows[1].selected_Avatar, "0");
}

TEST(BackendAnswers, RankingOddities) {
  struct Case {
    const char* text;
    size_t rows;
    const char* firstName;
  };
  const Case cases[] = {
      {"[]", 0, ""},
      {"not json", 0, ""},
      {R"({"name":"a"})", 0, ""},                                  // an object, not a list
      {"[1, {\"name\":\"b\"}]", 2, ""},                             // a non-object row stays empty
      {"[{\"name\":\"x{y}\",\"trofeus\":\"3\"}]", 1, "x{y}"},      // braces inside a nickname
      {" [ {\"name\" : \"s\"} ]\n", 1, "s"},                         // white space around
  };
  for (const Case& c : cases) {
    auto rows = parseRanking(c.text);
    // Stops the test on a wrong count before rows[0] is read. Where no rows are expected,
    // firstName is not compared.
    ASSERT_EQ(rows.size(), c.rows) << c.text;
    if (!rows.empty()) {
      EXPECT_EQ(rows[0].name, c.firstName) << c.text;
    }
  }
}

TEST(BackendAnswers, OwnPositionIsTheFirstStringValue) {
  struct Case {
    const char* text;
    std::optional<std::string> position;
  };
  // An empty quoted value is still an answer, so it gives "" and not nullopt, which means that no
  // quoted value was found.
  const Case cases[] = {
      {R"({"rank":"0"})", "0"},
      {R"({"rank":"41","name":"a"})", "41"},
      {R"({"rank":""})", ""},
      {"{}", std::nullopt},
      {"", std::nullopt},
      {R"({"rank":5})", std::nullopt},  // a number is not a quoted value
  };
  for (const Case& c : cases) EXPECT_EQ(parseOwnPosition(c.text), c.position) << c.text;
}

TEST(BackendAnswers, MailboxPieces) {
  // Two levels of separators: "%" divides the text into lists and "|" divides each list into
  // entries.
  auto mail = parseMailbox("a|b%t1|t2%s1|s2");
  ASSERT_TRUE(mail);
  EXPECT_EQ((*mail)[0], (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ((*mail)[1], (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ((*mail)[2], (std::vector<std::string>{"s1", "s2"}));

  struct Case {
    const char* text;
    bool read;
  };
  // Three pieces are needed, so one "%" is too few. "%%" is readable although its pieces are
  // empty, and a fourth piece does no harm.
  for (const Case& c : {Case{"a%b", false}, Case{"", false}, Case{"%%", true}, Case{"a%b%c%d", true}})
    EXPECT_EQ(parseMailbox(c.text).has_value(), c.read) << c.text;
}

TEST(BackendAnswers, RecoveryAndNicknameAnswers) {
  struct Case {
    const char* text;
    bool recovered;
    bool renamed;
  };
  // Each text goes through both parsers, so an acceptance by one must be a refusal by the other.
  // Surrounding white space is tolerated, but "10", "True" and "true true" show that the rest must
  // match exactly.
  const Case cases[] = {
      {"1", true, false},       {"0", false, false},       {"1\n", true, false},
      {"10", false, false},     {"<br />line 1", false, false},
      {"true", false, true},    {"  true \r\n", false, true}, {"\ttrue", false, true},
      {"True", false, false},   {"false", false, false},   {"", false, false},
      {"true true", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recoveryAccepted(c.text), c.recovered) << '"' << c.text << '"';
    EXPECT_EQ(nicknameChanged(c.text), c.renamed) << '"' << c.text << '"';
  }
}

TEST(BackendAnswers, DecimalsAndScriptFaults) {
  EXPECT_EQ(parseDecimal("50"), 50);
  EXPECT_EQ(parseDecimal(" 7 "), 7);
  EXPECT_EQ(parseDecimal("-3"), -3);
  EXPECT_EQ(parseDecimal("+4"), 4);
  // The last value is past the range of a 32-bit int and must be refused, not wrapped; trailing
  // letters and fractions are refused too.
  for (const char* bad : {"", "  ", "5a", "3.5", "ten", "99999999999"}) EXPECT_FALSE(parseDecimal(bad)) << bad;
  EXPECT_TRUE(isScriptFault("Warning<br />on line 3"));
  EXPECT_FALSE(isScriptFault("<br>"));
}

}  // namespace
}  // namespace tarrow::test

/*
 * Checks the conversion between JSON text and plain records that list their own fields. Reading
 * has two levels of failure: text that is not a single valid object is rejected and changes
 * nothing, while a missing or unsuitable value inside a valid object merely leaves that field at
 * its default. Writing must give text that the reader accepts, even for values JSON cannot
 * express.
 */
#include "platform/web/JsonRecord.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tarrow {
namespace {

struct Sample {
  std::string name = "unset";
  int level = 7;
  int64_t big = -1;
  float ratio = 0.5f;
  double precise = 0.25;
  bool flag = false;

  // One template serves both directions, with a visitor that either fills or writes each field.
  // The order of the calls is the key order in the output.
  template <class V>
  void fields(V& v) {
    v("name", name);
    v("level", level);
    v("big", big);
    v("ratio", ratio);
    v("precise", precise);
    v("flag", flag);
  }
  bool operator==(const Sample&) const = default;
};

TEST(JsonRecordTest, FillsEveryFieldByKeyNameAndIgnoresOthers) {
  Sample s;
  ASSERT_TRUE(fromJson(R"({"extra":{"deep":[1,2]},"flag":true,"precise":2.5,"ratio":3,
                          "big":9000000000,"level":-12,"name":"Zé \"da\" Silva"})",
                       s));
  EXPECT_EQ(s.name, "Zé \"da\" Silva");
  EXPECT_EQ(s.level, -12);
  EXPECT_EQ(s.big, 9000000000);
  EXPECT_FLOAT_EQ(s.ratio, 3.0f);  // an integer is a fine number for a float field
  EXPECT_DOUBLE_EQ(s.precise, 2.5);
  EXPECT_TRUE(s.flag);
}

TEST(JsonRecordTest, MissingAndMistypedKeysKeepTheDefaults) {
  const Sample defaults;
  // Numbers are never cut or wrapped to fit: 3.5 is not read as 3, and 2147483648, one above the
  // largest int, is skipped. The call still returns true because the object itself is valid.
  for (const char* text : {
           R"({})",
           R"({"Name":"case matters","LEVEL":3})",
           R"({"name":12,"level":"12","big":"5","ratio":"0.5","precise":"1","flag":"true"})",
           R"({"name":null,"level":null,"big":null,"ratio":null,"precise":null,"flag":null})",
           R"({"name":{"a":1},"level":[1],"big":{},"ratio":[],"precise":{"x":[]},"flag":1})",
           R"({"name":true,"level":3.5,"big":1e3,"flag":0})",
           R"({"level":2147483648,"big":9223372036854775808})",
           R"({"level":-2147483649,"big":18446744073709551615})",
       }) {
    Sample s;
    EXPECT_TRUE(fromJson(text, s)) << text;
    EXPECT_EQ(s, defaults) << text;
  }
}

TEST(JsonRecordTest, IntegersAtTheLimitsOfTheirFieldAreRead) {
  Sample s;
  ASSERT_TRUE(fromJson(R"({"level":2147483647,"big":-9223372036854775808})", s));
  EXPECT_EQ(s.level, 2147483647);
  EXPECT_EQ(s.big, INT64_MIN);
}

TEST(JsonRecordTest, TextsThatAreNotOneJsonObjectLeaveTheRecordUntouched) {
  const Sample defaults;
  // Several of these hold a readable name before the error, so a reader that filled fields while
  // parsing would leave "a" behind.
  for (const char* text : {"", "   ", "null", "12", "\"text\"", "[]", R"([{"name":"a"}])", "<br />",
                           R"({"name":"a")", R"({"name":"a"} {"level":1})", R"({"name":"a",})", R"({name:"a"})",
                           "{\"name\":\"\xff\"}"}) {
    Sample s;
    EXPECT_FALSE(fromJson(text, s)) << text;
    EXPECT_EQ(s, defaults) << text;
  }
}

TEST(JsonRecordTest, DeeplyNestedJunkIsSurvived) {
  // Parsing with one nested call per bracket could exhaust the stack at this depth, even though
  // the key is unknown to the record.
  std::string deep = R"({"name":"kept","junk":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  Sample s;
  EXPECT_TRUE(fromJson(deep, s));
  EXPECT_EQ(s.name, "kept");
  Sample t;
  // These braces are never closed, so the name read before them must not be kept.
  EXPECT_FALSE(fromJson(R"({"name":"lost","junk":)" + std::string(100000, '{'), t));
  EXPECT_EQ(t.name, "unset");
}

TEST(JsonRecordTest, WritesKeysInFieldOrderAndReadsItsOwnText) {
  Sample s{"Ação \"x\"", 42, 1234567890123, 0.75f, -1.5, true};
  EXPECT_EQ(toJson(s), R"({"name":"Ação \"x\"","level":42,"big":1234567890123,"ratio":0.75,"precise":-1.5,"flag":true})");
  Sample back;
  ASSERT_TRUE(fromJson(toJson(s), back));
  EXPECT_EQ(back, s);
}

TEST(JsonRecordTest, WritingInvalidTextOrNonFiniteNumbersGivesValidJson) {
  Sample s;
  // The name is not compared afterwards, since the invalid byte cannot come back unchanged from
  // valid JSON.
  s.name = "bad \xff byte";
  s.precise = std::numeric_limits<double>::infinity();
  std::string text = toJson(s);
  Sample back;
  ASSERT_TRUE(fromJson(text, back)) << text;
  EXPECT_EQ(back.level, s.level);
  EXPECT_EQ(back.precise, 0.25);  // null left the default
}

}  // namespace
}  // namespace tarrow

// The streaming form parser: the fields come out the same however the body is split into
// reads, and a field stops the parse as soon as it passes the limit.
#include <gtest/gtest.h>

#include "server/backend/FormParser.h"

namespace tarrow::backend {
namespace {

struct Parsed {
  bool ok;
  FormFields fields;
  FormParser::Failure failure;
  std::string failedField;
};

// Feeds the body in reads of the given size, the last one possibly shorter, and stops at the first
// refusal. Finish runs only if every read was accepted; it is what notices a body that ends too
// early.
Parsed parse(std::string_view type, std::string_view body, size_t piece, size_t maxField = 16, size_t maxFields = 8) {
  FormParser p;
  p.start(type, maxField, maxFields);
  bool ok = true;
  for (size_t at = 0; ok && at < body.size(); at += piece) ok = p.feed(body.substr(at, piece));
  ok = ok && p.finish();
  return {ok, p.fields(), p.failure(), p.failedField()};
}

// The boundary is quoted, so the quotes must not become part of the delimiter.
constexpr std::string_view kMultipart = "multipart/form-data; boundary=\"xYz\"";

TEST(FormParser, FieldsAreTheSameWhateverTheReadSizes) {
  // In the first body the earlier cod wins over the repeated one, the invalid escapes stay as
  // written, and flag without an equals sign becomes an empty value. In the multipart body, --xY
  // only begins like the delimiter and so belongs to the text. A type that is not a form parses
  // without error to no fields.
  const struct {
    std::string_view type, body;
    FormFields expected;
  } cases[] = {
      {"application/x-www-form-urlencoded", "cod=AB%43+1&name=a%2Bb%26c&cod=second&bad=%zz%4&flag",
       {{"cod", "ABC 1"}, {"name", "a+b&c"}, {"bad", "%zz%4"}, {"flag", ""}}},
      {"Application/X-WWW-Form-Urlencoded; charset=UTF-8", "a=%C3%A7", {{"a", "ç"}}},
      {kMultipart,
       "preamble\r\n--xYz\r\nContent-Disposition: form-data; name=\"cod\"\r\n\r\nABC123\r\n"
       "--xYz  \r\ncontent-disposition: form-data; name=\"text\"; filename=\"t\"\r\nContent-Type: text/plain\r\n\r\n"
       "a\r\n--xY\r\nb\r\n--xYz--\r\nepilogue",
       {{"cod", "ABC123"}, {"text", "a\r\n--xY\r\nb"}}},
      {"text/plain", "cod=ignored", {}},
  };
  // Reads of one byte split every escape and delimiter, while 1000 takes each body whole.
  for (const auto& c : cases)
    for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, size_t{1000}}) {
      auto p = parse(c.type, c.body, piece);
      EXPECT_TRUE(p.ok) << c.body << " in pieces of " << piece;
      EXPECT_EQ(p.fields, c.expected) << c.body << " in pieces of " << piece;
    }
}

TEST(FormParser, LimitsAndMalformedBodiesStopTheParse) {
  // The limits are the defaults of parse. Nine pairs, a to i, exceed the eight allowed. The long
  // multipart value also lacks its closing delimiter, but the length failure is reported because
  // the limit is hit before the end is reached; the short unfinished value fails as malformed.
  const struct {
    std::string_view type, body;
    FormParser::Failure failure;
    std::string_view field;
  } cases[] = {
      {"application/x-www-form-urlencoded", "cod=1&skins=%41%41%41%41%41%41%41%41%41%41%41%41%41%41%41%41%41",
       FormParser::Failure::FieldTooLong, "skins"},
      {kMultipart, "--xYz\r\nContent-Disposition: form-data; name=\"skins\"\r\n\r\n0123456789012345678901234567890123456789",
       FormParser::Failure::FieldTooLong, "skins"},
      {"application/x-www-form-urlencoded", "a=1&b=1&c=1&d=1&e=1&f=1&g=1&h=1&i=1", FormParser::Failure::TooManyFields,
       ""},
      {kMultipart, "--xYz\r\nX-Other: 1\r\n\r\nvalue\r\n--xYz--", FormParser::Failure::Malformed, ""},
      {kMultipart, "--xYz\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nunfinished",
       FormParser::Failure::Malformed, ""},
      {"multipart/form-data", "--\r\n", FormParser::Failure::Malformed, ""},
  };
  for (const auto& c : cases) {
    auto p = parse(c.type, c.body, 5);
    EXPECT_FALSE(p.ok) << c.body;
    EXPECT_EQ(p.failure, c.failure) << c.body;
    // Only a field that is too long is named; the other failures leave the name empty.
    EXPECT_EQ(p.failedField, c.field) << c.body;
  }
}

}  // namespace
}  // namespace tarrow::backend

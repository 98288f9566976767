// A call's method name travels once per connection and direction, then by its number; a
// number the connection never heard, or one past the table's bound, is unreadable.
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/net/MessageCodec.h"

namespace tarrow::net {
namespace {

// Searches the raw encoded bytes, which shows whether a name really travelled, whatever the
// decoder makes of the message.
bool carriesText(const Bytes& b, const std::string& text) {
  return std::search(b.begin(), b.end(), text.begin(), text.end()) != b.end();
}

// Encodes one call twice with the same sender table: the first announces the name, the second
// sends its number. The receiver has to decode them in that order, since it learns the number from
// the first.
template <class Variant, class Call, class Decode>
void expectNameOnceThenNumber(const Call& call, Decode decode) {
  const Variant message(call);
  const std::string& name = call.method;
  MethodNames sender, receiver;
  Bytes first = encode(message, &sender);
  Bytes second = encode(message, &sender);
  EXPECT_TRUE(carriesText(first, name));
  EXPECT_FALSE(carriesText(second, name));
  // The slot takes one byte either way, so the saving is the text and its length byte: 17 bytes
  // for the 16 letters of "FinishCheckpoint".
  EXPECT_EQ(first.size() - second.size(), name.size() + 1) << "the second call carries the name's bytes";
  EXPECT_EQ(decode(first, &receiver), message);
  EXPECT_EQ(decode(second, &receiver), message);
  MethodNames neverHeard;
  EXPECT_FALSE(decode(second, &neverHeard)) << "a number read on a connection that never heard it";
  // Without a table there is nothing to look the number up in.
  EXPECT_FALSE(decode(second, nullptr));
}

TEST(MethodNames, ANamesSecondCallCarriesOnlyItsNumberBothWays) {
  expectNameOnceThenNumber<ClientMessage>(up::Call{2001, "FinishCheckpoint", CallTarget::AllBuffered, {int32_t(3)}},
                           [](const Bytes& b, MethodNames* n) { return decodeClientMessage(b, n); });
  expectNameOnceThenNumber<ServerMessage>(down::Called{2, 2001, "SendEmoji", {int32_t(7)}, 99},
                           [](const Bytes& b, MethodNames* n) { return decodeServerMessage(b, n); });
}

// Writes a call by hand so that tests can send slots a real sender would not. Slot 0 carries a
// whole name without numbering it, 2n + 1 announces the name for number n, and 2n + 2 refers to
// number n without text. So 1 announces number 0, 2 uses it and 3 announces number 1.
Bytes rawCall(uint64_t slot, const std::string& name, bool trailingByte = false) {
  ByteWriter w;
  w.u8(static_cast<uint8_t>(ClientMessage(up::Call{}).index()));
  w.varint(1001);
  w.count(slot);
  if (slot % 2 == 1 || slot == 0) w.text(name);
  w.u8(static_cast<uint8_t>(CallTarget::All));
  w.bytes({});
  if (trailingByte) w.u8(0);
  return std::move(w.data());
}

TEST(MethodNames, NumbersNeverAnnouncedOrOutOfOrderAreUnreadableAndLearnNothing) {
  struct Case {
    const char* what;
    Bytes message;
  };
  const Case cases[] = {
      {"number 0 before any announcement", rawCall(2, "")},
      {"announcing number 1 before number 0", rawCall(3, "Hit")},
      {"announcing past the table's bound", rawCall(2 * MethodNames::kMaxNames + 1, "Hit")},
      {"an announcement in an unreadable message", rawCall(1, "Hit", true)},
      {"announcing a name longer than an entry", rawCall(1, std::string(MethodNames::kMaxNameBytes + 1, 'x'))},
  };
  for (const auto& c : cases) {
    // A fresh table for each case, so nothing learned earlier can hide a failure.
    MethodNames names;
    EXPECT_FALSE(decodeClientMessage(c.message, &names)) << c.what;
    EXPECT_EQ(names.size(), 0u) << c.what;
    // Numbers must be announced in order, so this succeeds only if the rejected message took none.
    // In the trailing-byte case the announcement itself was valid, so a name may be kept only once
    // its whole message has been read.
    EXPECT_TRUE(decodeClientMessage(rawCall(1, "Hit"), &names)) << "number 0 is still free after " << c.what;
  }
}

TEST(MethodNames, PastTheBoundNamesTravelWholeAndAFullTableTakesNoMore) {
  MethodNames sender, receiver;
  std::string longName(MethodNames::kMaxNameBytes + 1, 'n');
  // The overlong name at i = 3 travels whole and uses no number, so "m4" gets number 3. That
  // leaves kMaxNames + 19 names that could be numbered: the table fills up, and the last 19 must
  // still arrive as text.
  for (size_t i = 0; i < MethodNames::kMaxNames + 20; ++i) {
    std::string name = i == 3 ? longName : "m" + std::to_string(i);
    Bytes b = encode(ClientMessage(up::Call{1001, name, CallTarget::All, {}}), &sender);
    auto back = decodeClientMessage(b, &receiver);
    ASSERT_TRUE(back) << name;
    EXPECT_EQ(std::get<up::Call>(*back).method, name);
  }
  EXPECT_EQ(receiver.size(), MethodNames::kMaxNames);
  // A sender that numbers one more anyway is at fault.
  auto number = static_cast<uint64_t>(MethodNames::kMaxNames);
  // The slot announces number kMaxNames, one past the highest valid number, so the full receiver
  // must refuse it.
  EXPECT_FALSE(decodeClientMessage(rawCall(2 * number + 1, "extra"), &receiver));
  // Numbered names keep their numbers once the table is full.
  Bytes again = encode(ClientMessage(up::Call{1001, "m0", CallTarget::All, {}}), &sender);
  EXPECT_FALSE(carriesText(again, "m0"));
  EXPECT_EQ(std::get<up::Call>(*decodeClientMessage(again, &receiver)).method, "m0");
}

}  // namespace
}  // namespace tarrow::net

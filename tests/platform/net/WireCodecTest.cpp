// Typed values on the wire and the stream reader's error rule.
#include <limits>

#include <gtest/gtest.h>

#include "platform/net/ByteReader.h"
#include "platform/net/Messages.h"
#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"

namespace tarrow::net {
namespace {

// The bytes are moved out of the writer, which ends with this function anyway, so nothing is
// copied.
Bytes encodeValue(const Value& v) {
  ByteWriter w;
  w.value(v);
  return std::move(w.data());
}

// Built once and shared by the tests below. The picks sit at the edges: null beside the empty
// string, the limits of the number types, a string with a zero byte inside, and an empty array
// beside one holding an empty text. Samples of one type stand next to each other, which the run
// tests make use of.
const std::vector<Value>& sampleValues() {
  static const std::vector<Value> values = {
      Value(),
      Value(true),
      Value(false),
      Value(uint8_t(255)),
      Value(int16_t(std::numeric_limits<int16_t>::min())),
      Value(int16_t(32767)),
      Value(int32_t(std::numeric_limits<int32_t>::min())),
      Value(int32_t(-1)),
      Value(-0.0f),
      Value(std::numeric_limits<float>::max()),
      Value(1e300),
      Value(std::string()),
      Value(std::string("ção \"quoted\" <color=cyan>", 28)),
      Value(std::string("a\0b", 3)),
      Value(Vec3(1.5f, -2.0f, 1e-30f)),
      Value(Quat(0.5f, -0.5f, 0.5f, -0.5f)),
      Value(TextArray{}),
      Value(TextArray{"ana", "", "&null"}),
  };
  return values;
}

TEST(WireCodec, EveryValueTypeRoundTripsExactly) {
  for (const auto& v : sampleValues()) {
    SCOPED_TRACE(describe(v));
    Bytes b = encodeValue(v);
    ByteReader r(b);
    Value back = r.value();
    EXPECT_TRUE(r.ok());
    // A byte left over would be taken for the start of the next value, so the reader must stop
    // exactly at the end.
    EXPECT_TRUE(r.atEnd());
    // The index is the type held. Checking it by itself makes a value that came back as another
    // type easy to tell from one with a wrong content.
    EXPECT_EQ(back.index(), v.index());
    EXPECT_EQ(back, v);
  }
}

TEST(WireCodec, PropertyMapsRoundTripAndNullRemovesOnMerge) {
  PropertyMap m{{"mod", std::string("rankead")}, {"mapa", int32_t(3)}, {"ready", true}, {"gone", Value()}};
  ByteWriter w;
  w.properties(m);
  ByteReader r(w.data());
  // The null entry must survive the trip as an entry. If it were dropped on the wire, the receiver
  // would have nothing to tell it to remove the key.
  EXPECT_EQ(r.properties(), m);
  PropertyMap stored{{"gone", int32_t(1)}, {"mapa", int32_t(0)}};
  mergeProperties(stored, m);
  // The key itself is gone, not kept with a null value, while "mapa" goes from 0 to 3.
  EXPECT_EQ(stored.count("gone"), 0u);
  EXPECT_EQ(stored.at("mapa"), Value(int32_t(3)));
}

TEST(WireCodec, TruncatedOrCorruptInputFailsWithoutCrashing) {
  for (const auto& v : sampleValues()) {
    Bytes b = encodeValue(v);
    // Stops short of the full size, so every cut lacks at least one byte. No shortened encoding
    // may pass for a complete value, down to the empty input at cut 0.
    for (size_t cut = 0; cut < b.size(); ++cut) {
      ByteReader r(std::span<const uint8_t>(b.data(), cut));
      r.value();
      EXPECT_FALSE(r.ok()) << describe(v) << " cut at " << cut;
    }
  }
  // These are wrong in what they say, not just cut short. A length or count read from the input
  // has to be held against what is really there before it is used.
  const std::vector<Bytes> corrupt = {
      {42},                                   // unknown type tag
      {1, 2},                                 // bool that is neither 0 nor 1
      {7, 0xff, 0xff, 0xff, 0xff, 0x0f},     // string longer than the input
      {10, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01},  // count of 11 bytes
  };
  for (const auto& b : corrupt) {
    ByteReader r(b);
    r.value();
    EXPECT_FALSE(r.ok());
  }
}

TEST(StreamReader, ReadsBackWhatWasWrittenInOrder) {
  StreamWriter w;
  w.write(int16_t(-5));
  w.write(3);  // an int is a 32-bit integer
  w.write(0.25f);
  w.write(0.5);
  // A literal is a pointer, which C++ would readily turn into a bool; reading it back as a string
  // below shows that it was written as text.
  w.write("texto");
  // An absent string is still a value in the stream: it is written as null and included in the
  // count of 7.
  w.write(std::optional<std::string>());
  w.write(Vec3(1, 2, 3));
  EXPECT_EQ(w.count(), 7);
  Bytes b = w.take();
  EXPECT_TRUE(w.empty());

  StreamReader r(b);
  EXPECT_EQ(r.next<int16_t>(), int16_t(-5));
  EXPECT_EQ(r.next<int32_t>(), 3);
  EXPECT_EQ(r.next<float>(), 0.25f);
  EXPECT_EQ(r.next<double>(), 0.5);
  EXPECT_EQ(r.next<std::string>(), "texto");
  // Filled beforehand, so the check shows that reading a null clears the target and succeeds.
  std::optional<std::string> absent = "was here";
  EXPECT_TRUE(r.read(absent));
  EXPECT_FALSE(absent.has_value());
  EXPECT_EQ(r.next<Vec3>(), Vec3(1, 2, 3));
  EXPECT_TRUE(r.atEnd());
  EXPECT_FALSE(r.failed());
}

TEST(StreamReader, WrongTypeEndsTheUpdateAndKeepsWhatWasRead) {
  StreamWriter w;
  w.write(int16_t(10));
  w.write(1.0f);  // the reader expects a 16-bit integer here
  w.write(true);
  Bytes b = w.take();

  StreamReader r(b);
  // 77 is not a value the stream holds, nor a default, so finding it afterwards proves that the
  // failed read did not touch the variable.
  int16_t first = 0, second = 77;
  bool third = false;
  EXPECT_TRUE(r.read(first));
  EXPECT_FALSE(r.read(second));
  EXPECT_FALSE(r.read(third));  // the value is right, but the update has ended
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 77);
  EXPECT_FALSE(third);
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.error(), "value 2: float found, int16 expected");
  // The position counts values read with success, here one, while the message numbers the value
  // that failed, here the second.
  EXPECT_EQ(r.position(), 1);
}

TEST(StreamReader, ReadingPastTheEndOrAnAbsentStringAsPresentIsAnError) {
  StreamWriter w;
  w.write(std::optional<std::string>());
  Bytes b = w.take();
  StreamReader r(b);
  std::string s = "kept";
  // The same null that an optional string accepts is an error for a plain one, which has no way to
  // show absence.
  EXPECT_FALSE(r.read(s));
  EXPECT_EQ(s, "kept");
  EXPECT_EQ(r.error(), "value 1: null found, string expected");

  StreamReader empty(std::span<const uint8_t>{});
  int32_t n = 4;
  EXPECT_FALSE(empty.read(n));
  EXPECT_EQ(empty.error(), "value 1: nothing left, int32 expected");
}

/// Each sample value repeated `times`, in one stream, sample after sample.
std::vector<Value> repeated(int times) {
  // Neighbouring samples of the same type merge into longer runs. With `times` at 8, the true and
  // false samples give 16 bools in a row, just the header's limit; with 9 they give 18, which
  // needs a second header.
  std::vector<Value> out;
  for (const auto& v : sampleValues())
    for (int i = 0; i < times; ++i) out.push_back(v);
  return out;
}

// Writes through Value, so the type put in the stream is the one each value holds at run time.
Bytes streamOf(const std::vector<Value>& values) {
  StreamWriter w;
  for (const auto& v : values) w.write(v);
  return w.take();
}

TEST(StreamRuns, EveryTypeRoundTripsInRunsOfAnyLength) {
  // Lengths around the header's limit of 16 and the bool byte's 8, and mixed bool runs.
  for (int times : {1, 2, 8, 9, 15, 16, 17, 33}) {
    SCOPED_TRACE(times);
    std::vector<Value> values = repeated(times);
    // Adds true, false, false, true and so on, so that bits within one byte differ. The samples
    // before it end in text arrays, so these bools start a run of their own.
    for (int i = 0; i < times; ++i) values.push_back(Value(i % 3 == 0));
    Bytes b = streamOf(values);
    StreamReader r(b);
    for (const auto& expected : values) {
      Value got;
      ASSERT_TRUE(r.read(got)) << r.error();
      EXPECT_EQ(got.index(), expected.index());
      EXPECT_EQ(got, expected);
    }
    EXPECT_TRUE(r.atEnd());
    Value beyond;
    // The reader must know that the last run is used up and not hand out spare bits or a repeated
    // value.
    EXPECT_FALSE(r.read(beyond));
  }
  for (int n = 1; n <= 9; ++n) {
    std::vector<Value> bools;
    // True at 2, 5 and 8, so the ninth bool, alone in its second byte, is a set bit that would be
    // missed if that byte were lost.
    for (int i = 0; i < n; ++i) bools.push_back(Value((i * 5) % 3 == 1));
    Bytes b = streamOf(bools);
    // Eight bools take 1 + 15 / 8 = 2 bytes, and nine take 1 + 16 / 8 = 3, as the division rounds
    // down.
    EXPECT_EQ(b.size(), 1u + (n + 7) / 8) << n << " bools take a header and their bits";
    StreamReader r(b);
    for (const auto& expected : bools) EXPECT_EQ(r.next<bool>(), std::get<bool>(expected));
    EXPECT_TRUE(r.atEnd());
  }
}

TEST(StreamRuns, SmallIntegersTakeOneByteAndTypedReadsStillCheckTheRun) {
  StreamWriter w;
  // 63 and -64 are the outermost values that fit one byte: seven bits hold 128 values, shared
  // between both signs.
  for (int32_t v : {0, -1, 63, -64}) w.write(v);
  w.write(int32_t(std::numeric_limits<int32_t>::min()));
  // One header serves all five integers, then four take a byte each. The smallest int32 needs
  // five, because 32 bits at seven to a byte do not fit in four.
  EXPECT_EQ(w.data().size(), 1u + 4 + 5);
  Bytes b = w.take();
  StreamReader r(b);
  EXPECT_EQ(r.next<int32_t>(), 0);
  EXPECT_EQ(r.next<int32_t>(), -1);
  EXPECT_EQ(r.next<int32_t>(), 63);
  EXPECT_FALSE(r.next<int16_t>().has_value());  // mid-run, the type is still the run's
  EXPECT_EQ(r.error(), "value 4: int32 found, int16 expected");
}

TEST(StreamRuns, TruncatedOrGarbageInputEndsTheUpdateKeepingEarlierValues) {
  std::vector<Value> values = repeated(3);
  Bytes whole = streamOf(values);
  // A cut may fall inside a header, inside a value or between two runs. In each case the values
  // before it must come out right and the reader must then report failure, not a normal end.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    StreamReader r(std::span<const uint8_t>(whole.data(), cut));
    size_t read = 0;
    Value v;
    while (read < values.size() && r.read(v)) {
      EXPECT_EQ(v, values[read]) << "cut at " << cut;
      ++read;
    }
    EXPECT_LT(read, values.size()) << "cut at " << cut;
    EXPECT_TRUE(r.failed());
  }
  const std::vector<Bytes> garbage = {
      {0x0b},                          // no such type
      {0x1f, 0x00},                    // no such type, in a longer run
      {0x17, 0x05, 'a'},               // two strings, the first longer than what is left
      {0x04, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01},  // an integer wider than 32 bits
  };
  for (const auto& b : garbage) {
    StreamReader r(b);
    Value v;
    // Some of these inputs may yield values before the bad one. The loop ends because a failed
    // read ends the update, so it cannot go round for ever.
    while (r.read(v)) {}
    EXPECT_TRUE(r.failed());
    EXPECT_NE(r.error().find("malformed value"), std::string::npos) << r.error();
  }
}

TEST(StreamTime, LowSixteenBitsWidenAgainstTheNearbyClock) {
  struct Case {
    int32_t sent, reference;
  };
  // Each pair is the full time sent and the receiver's clock. Only the low 16 bits travel: 65545
  // becomes 9, and against a clock of 65530 it must widen to 65545 again, not to 9.
  const Case cases[] = {
      {1000, 1040},                                   // a little in the past
      {65530, 65545},                                 // across the 16-bit wrap
      {65545, 65530},                                 // and the other way
      {-5, 20},                                       // across the 32-bit wrap
      {std::numeric_limits<int32_t>::max() - 3, std::numeric_limits<int32_t>::min() + 10},
      {700000, 700000 + 32767},                       // the largest lag that is exact
      {700000, 700000 - 32767},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(widenTimestamp(static_cast<uint16_t>(k.sent), k.reference), k.sent) << k.sent << " near " << k.reference;
  }
  // One step too far: the clock stands at 732769, and 765536 has the same low 16 bits as 700000
  // but is 32767 away instead of 32769, so the nearer, wrong time wins.
  EXPECT_NE(widenTimestamp(static_cast<uint16_t>(700000), 700000 + 32769), 700000);
}

}  // namespace
}  // namespace tarrow::net

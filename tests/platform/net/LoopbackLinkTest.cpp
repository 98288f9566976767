// The loopback link's network conditions: the stream channel loses and delays packets and
// never delivers an older one after a newer one; the reliable channel stays whole and ordered.
#include <gtest/gtest.h>

#include "platform/net/LoopbackLink.h"

namespace tarrow::net {
namespace {

struct Delivery {
  Channel channel;
  int number;
  double at;
  bool operator==(const Delivery&) const = default;
};

/// 200 packets on each channel, one pair every 10 ms, numbered in their first byte.
std::vector<Delivery> runLink(const LinkConditions& conditions) {
  double now = 0;
  LoopbackLink link(&now, conditions);
  std::vector<Delivery> got;
  for (int step = 0; step < 400; ++step) {
    if (step < 200) {
      auto n = static_cast<uint8_t>(step);
      link.sendToClient(Channel::Reliable, Bytes{n});
      link.sendToClient(Channel::Stream, Bytes{n});
    }
    now += 0.01;
    LoopbackLink::Packet p;
    while (link.nextForClient(p)) got.push_back({p.channel, p.data.at(0), now});
  }
  return got;
}

TEST(LoopbackLink, StreamLosesAndDelaysInSequenceWhileReliableStaysWholeAndOrdered) {
  const LinkConditions conditions{.latency = 0.05, .jitter = 0.08, .streamLoss = 0.25, .seed = 7};
  auto got = runLink(conditions);
  std::vector<int> reliable, stream;
  bool someDelayed = false;
  for (const auto& d : got) {
    if (d.channel == Channel::Reliable) {
      reliable.push_back(d.number);
      EXPECT_NEAR(d.at, d.number * 0.01 + 0.06, 0.011);  // the latency, nothing more
    } else {
      stream.push_back(d.number);
      someDelayed = someDelayed || d.at > d.number * 0.01 + 0.09;
    }
  }
  ASSERT_EQ(reliable.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(reliable[i], i);
  EXPECT_GT(stream.size(), 50u);
  EXPECT_LT(stream.size(), 175u);  // a quarter lost, more overtaken
  for (size_t i = 1; i < stream.size(); ++i) EXPECT_LT(stream[i - 1], stream[i]);
  EXPECT_TRUE(someDelayed);
  EXPECT_EQ(runLink(conditions), got);  // the same seed, the same packets

  auto clean = runLink({.latency = 0.05});
  EXPECT_EQ(clean.size(), 400u);
}

}  // namespace
}  // namespace tarrow::net

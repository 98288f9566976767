/*
 * Carries packets between the two ends of an in-process link through one queue per direction,
 * sorted by due time. Sending copies the bytes and stamps the due time; the receiving end takes
 * packets out until it gets false or a close. Closing is itself a queued packet and takes the same
 * latency.
 */
#include "platform/net/LoopbackLink.h"

#include <algorithm>

namespace tarrow::net {

void LoopbackLink::send(Direction& d, Channel channel, std::span<const uint8_t> data) {
  if (clientClosed_ || serverClosed_) return;
  Packet p{now() + conditions_.latency, channel, Bytes(data.begin(), data.end())};
  if (channel == Channel::Stream) {
    // Numbered before the loss draw, so a lost packet only leaves a gap, which next() accepts.
    p.sequence = ++d.sent;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (conditions_.streamLoss > 0 && unit(random_) < conditions_.streamLoss) return;
    if (conditions_.jitter > 0) p.due += conditions_.jitter * unit(random_);
  }
  enqueue(d, std::move(p));
}

void LoopbackLink::enqueue(Direction& d, Packet p) {
  // Reliable packets are due in sending order; only a delayed stream packet moves back.
  auto at = std::upper_bound(d.queue.begin(), d.queue.end(), p.due,
                             [](double due, const Packet& q) { return due < q.due; });
  d.queue.insert(at, std::move(p));
}

void LoopbackLink::closeFromClient() {
  if (clientClosed_) return;
  clientClosed_ = true;
  enqueue(toServer_, {now() + conditions_.latency, Channel::Reliable, {}, true});
}

void LoopbackLink::closeFromServer() {
  if (serverClosed_) return;
  serverClosed_ = true;
  enqueue(toClient_, {now() + conditions_.latency, Channel::Reliable, {}, true});
}

bool LoopbackLink::next(Direction& d, Packet& out) {
  while (!d.queue.empty() && d.queue.front().due <= now() + 1e-9) {
    out = std::move(d.queue.front());
    d.queue.pop_front();
    if (out.close) {
      d.queue.clear();
      return true;
    }
    if (out.channel == Channel::Stream) {
      // If packet 1 is due at 0.15 and packet 2 at 0.12, 2 goes out first and 1 < 2 drops the late
      // one.
      if (out.sequence < d.delivered) continue;  // overtaken by a newer one: dropped
      d.delivered = out.sequence;
    }
    return true;
  }
  return false;
}

}  // namespace tarrow::net

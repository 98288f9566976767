#include "platform/net/LoopbackLink.h"

namespace tarrow::net {

void LoopbackLink::sendToServer(Channel channel, std::span<const uint8_t> data) {
  if (clientClosed_ || serverClosed_) return;
  toServer_.push_back({now() + latency_, channel, Bytes(data.begin(), data.end())});
}

void LoopbackLink::sendToClient(Channel channel, std::span<const uint8_t> data) {
  if (serverClosed_ || clientClosed_) return;
  toClient_.push_back({now() + latency_, channel, Bytes(data.begin(), data.end())});
}

void LoopbackLink::closeFromClient() {
  if (clientClosed_) return;
  clientClosed_ = true;
  toServer_.push_back({now() + latency_, Channel::Reliable, {}, true});
}

void LoopbackLink::closeFromServer() {
  if (serverClosed_) return;
  serverClosed_ = true;
  toClient_.push_back({now() + latency_, Channel::Reliable, {}, true});
}

bool LoopbackLink::next(std::deque<Packet>& queue, Packet& out) {
  if (queue.empty() || queue.front().due > now() + 1e-9) return false;
  out = std::move(queue.front());
  queue.pop_front();
  if (out.close) queue.clear();
  return true;
}

}  // namespace tarrow::net

// The wire codec on any bytes: decoding never fails badly, and whatever decodes encodes to
// bytes that decode to the same message again.
#include <cstdint>
#include <cstdlib>

#include "platform/net/MessageCodec.h"

using namespace tarrow::net;

template <class Message, class Decode>
static void roundTrip(std::span<const uint8_t> data, Decode decode) {
  auto first = decode(data);
  if (!first) return;
  Bytes once = encode(Message(*first));
  auto second = decode(once);
  if (!second) std::abort();           // the codec wrote what it cannot read
  if (encode(Message(*second)) != once) std::abort();  // compared as bytes: NaN is not equal to itself
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  roundTrip<ClientMessage>(bytes, [](auto b) { return decodeClientMessage(b); });
  roundTrip<ServerMessage>(bytes, [](auto b) { return decodeServerMessage(b); });
  return 0;
}

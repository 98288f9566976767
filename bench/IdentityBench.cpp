// What trusting identity tickets costs the room server: checking one ticket (HMAC-SHA256 and
// parsing), and a whole trusted hello through the core against an open one.
#include <ctime>

#include <benchmark/benchmark.h>

#include "platform/crypto/IdentityTicket.h"
#include "platform/engine/Log.h"
#include "platform/net/MessageCodec.h"
#include "server/rooms/RoomServer.h"

using namespace tarrow;
using namespace tarrow::net;
using namespace tarrow::rooms;

namespace {

const std::string kSecret(64, 's');

std::string freshTicket(int64_t account) {
  return issueTicket({account, "player" + std::to_string(account), "vip", "sim", static_cast<int64_t>(std::time(nullptr)) + 600},
                     kSecret);
}

void BM_TicketCheck(benchmark::State& state) {
  std::string ticket = freshTicket(7);
  int64_t now = std::time(nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(checkTicket(ticket, kSecret, now));
}
BENCHMARK(BM_TicketCheck);

/// A connection opened, introduced and closed per iteration; arg 1: trusted (a ticket), 0: open.
void BM_Hello(benchmark::State& state) {
  bool trusted = state.range(0) == 1;
  Log log("bench");
  log.setCapacity(8);
  ServerLimits limits;
  limits.maxClients = 1 << 30;
  limits.maxConnectionsPerAddress = 1 << 30;
  if (trusted) limits.ticketSecret = kSecret;
  RoomServer server(limits, log);
  int64_t account = 0;
  for (auto _ : state) {
    ++account;
    Bytes hello = encode(ClientMessage(up::Hello{kProtocolVersion, "1.0", "p", "p" + std::to_string(account),
                                                 trusted ? freshTicket(account) : std::string()}));
    ConnectionId c = server.open(0);
    server.receive(c, Channel::Reliable, hello, 0);
    server.outbox().clear();
    server.closed(c, 0);  // one connection at a time: the hello itself, not a growing server
  }
}
BENCHMARK(BM_Hello)->Arg(0)->Arg(1);

}  // namespace


// The room server core fed a script of messages from several connections. After every step
// the core's own bookkeeping must agree with itself (checkInvariants) and what it sent must
// follow the sender rules: room writes from the master (or a first-writer claim), streams
// only from a view's owner, scene objects only from the master, "status" and "verificado"
// only from the ticket, and every message within the outgoing bound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/crypto/IdentityTicket.h"
#include "platform/net/MessageCodec.h"
#include "server/rooms/RoomServer.h"

using namespace tarrow;
using namespace tarrow::net;
using namespace tarrow::rooms;

namespace {

constexpr const char* kSecret = "fuzz-secret";
constexpr int kSlots = 6;

// Turns the fuzz input into choices, one byte at a time. Past the end byte() gives 0, so a step
// begun on the last bytes still completes with the first choice everywhere.
class Script {
 public:
  Script(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool more() const { return p_ < end_; }
  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  std::string name() {
    static const char* names[] = {"A", "B", "C", "", "Room 1"};
    return names[byte() % 5];
  }
  Value value() {
    switch (byte() % 4) {
      case 0: return Value(int32_t(byte()));
      // Lengths run from 0 to 189 in steps of 3, on both sides of the 96-byte string limit: 32
      // gives 96, 33 gives 99.
      case 1: return Value(std::string(byte() % 64 * 3, 'x'));
      case 2: return Value();  // removes the key
      default: return Value(bool(byte() & 1));
    }
  }
  PropertyMap props() {
    static const char* keys[] = {"k0", "k1", "k2", "k3", "k4", "status", "verificado", "PrimeiroChegou"};
    PropertyMap p;
    int n = byte() % 7;
    // The right side of the assignment is evaluated first, so the value's bytes come before the
    // key's in the script. A repeated key overwrites the earlier value; six different keys exceed
    // the limit of 4.
    for (int i = 0; i < n; ++i) p[keys[byte() % 8]] = value();
    return p;
  }
  // Stops at the end of the input instead of padding with zeros, so the result can be shorter than
  // n.
  Bytes rest(size_t n) {
    Bytes b;
    while (n-- && more()) b.push_back(byte());
    return b;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// What the server has told one connection so far. Actor 0 with an empty room means outside any
// room; audit() changes these from the server's answers, not from what the script asked for.
struct Tracked {
  ConnectionId id = 0;
  int32_t actor = 0;
  std::string room;
  MethodNames callNamesUp, callNamesDown;  ///< as the connection's client keeps them
};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "rule broken: %s\n", why.c_str());
  std::abort();
}

// Counts are small so that a short script can reach them, while the message and byte rates are
// huge so that rate limiting does not swallow the script's messages.
ServerLimits smallLimits() {
  ServerLimits l;
  l.ticketSecret = kSecret;
  l.maxRooms = 6;
  l.maxRoomsPerConnection = 2;
  l.maxConnectionsPerAddress = 4;
  l.maxClients = 8;
  l.maxPlayersPerRoom = 3;
  l.maxPropertyKeys = 4;
  l.maxPropertyStringBytes = 96;
  l.maxPropertyMapBytes = 256;
  l.maxBufferedEvents = 8;
  l.maxPlayerTtlMs = 3000;
  l.maxEmptyRoomTtlMs = 3000;
  l.messagesPerSecond = 1e9;
  l.messageBurst = 1e9;
  l.bytesPerSecond = 1e12;
  l.byteBurst = 1e12;
  return l;
}

// True only if every changed key is a first-writer key; one other key, or an empty change, makes
// it false. It does not check that the key was still unset.
bool isClaim(const ServerLimits& l, const PropertyMap& changes) {
  for (const auto& [key, v] : changes)
    if (std::find(l.firstWriterRoomKeys.begin(), l.firstWriterRoomKeys.end(), key) == l.firstWriterRoomKeys.end()) return false;
  return !changes.empty();
}

/// Reads the outbox: follows who is in which room, and checks what was sent.
void audit(RoomServer& server, std::map<ConnectionId, Tracked>& byId) {
  std::set<ConnectionId> joinedNow;  // what follows their join answer replays the room's past
  for (const auto& out : server.outbox()) {
    auto it = byId.find(out.to);
    if (out.close) {
      if (it != byId.end()) it->second.actor = 0, it->second.room.clear();
      continue;
    }
    if (out.data->size() > static_cast<size_t>(server.limits().maxOutgoingBytes())) fail("message over the outgoing bound");
    // Each message is decoded once, in outbox order, with the name table of the connection it went
    // to, so the table advances as that client's would.
    auto m = decodeServerMessage(*out.data, it == byId.end() ? nullptr : &it->second.callNamesDown);
    if (!m) fail("the server sent bytes it cannot read back");
    // Connections the script does not track still get the size and decoding checks above, but have
    // no room to check against.
    if (it == byId.end()) continue;
    Tracked& t = it->second;
    if (auto* j = std::get_if<down::JoinedRoom>(&*m)) {
      t.actor = j->actor;
      t.room = j->room.name;
      joinedNow.insert(out.to);
      for (const auto& p : j->room.players)
        if (p.properties.count("status") && p.properties.count("verificado") == 0) fail("status without its badge");
      continue;
    }
    if (std::holds_alternative<down::LeftRoom>(*m)) {
      t.actor = 0;
      t.room.clear();
      continue;
    }
    const Room* room = t.room.empty() ? nullptr : server.findRoom(t.room);
    // The room is seen as it stands after the step, whereas messages replayed to a new member may
    // come from an earlier master or owner. They are skipped for this audit only; the next one
    // starts with an empty set.
    if (!room || joinedNow.count(out.to)) continue;
    if (auto* c = std::get_if<down::RoomPropertiesChanged>(&*m)) {
      if (c->sender != room->master() && !isClaim(server.limits(), c->changes)) fail("room properties from a member who is not the master");
    } else if (auto* s = std::get_if<down::Streams>(&*m)) {
      for (const auto& u : s->updates)
        if (room->ownerOf(u.viewId) != s->sender) fail("a stream from an actor that does not own the view");
    } else if (auto* i = std::get_if<down::Instantiated>(&*m)) {
      if (i->sceneObject && i->creator != room->master()) fail("a scene object from a member who is not the master");
    } else if (auto* pp = std::get_if<down::PlayerPropertiesChanged>(&*m)) {
      if (pp->changes.count("status") || pp->changes.count("verificado")) fail("a client wrote its own status or badge");
    }
  }
  // Emptied so that the next audit neither decodes a message twice nor judges it against a later
  // state of the room.
  server.outbox().clear();
  if (std::string why = server.checkInvariants(); !why.empty()) fail(why);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Log log("fuzz");
  log.setCapacity(16);
  RoomServer server(smallLimits(), log);
  // A fixed clock makes runs repeatable and gives the tickets issued below a known time to be
  // compared with.
  server.setUnixClock([] { return int64_t(1000000); });
  Script script(data, size);
  std::map<ConnectionId, Tracked> byId;
  ConnectionId slots[kSlots] = {};
  int64_t now = 0;
  int steps = 0;
  // At most 399 steps run, and each takes at least two bytes: the operation and the slot.
  while (script.more() && ++steps < 400) {
    uint8_t op = script.byte() % 16;
    ConnectionId& c = slots[script.byte() % kSlots];
    // Sends as the chosen slot and does nothing if the slot is empty, though the bytes for the
    // message have been read by then. Only reliable messages use the connection's name table;
    // stream messages are encoded without it.
    auto say = [&](const ClientMessage& m, Channel ch = Channel::Reliable) {
      if (!c) return;
      Bytes b = encode(m, ch == Channel::Reliable ? &byId[c].callNamesUp : nullptr);
      server.receive(c, ch, b, now);
    };
    switch (op) {
      case 0:
        // Nothing closes a connection already held by this slot. It stays in byId, so what the
        // server sends it is still audited.
        c = server.open(now, script.byte() % 2 ? "10.0.0.1" : "10.0.0.2");
        byId[c] = Tracked{c};
        break;
      case 1:
        if (c) server.closed(c, now);
        c = 0;
        break;
      case 2:
        // One step moves time by 0 to 6375, enough to outlast the 3000 ms limits: a byte of 121
        // gives 3025.
        now += script.byte() * 25;
        server.advance(now);
        break;
      case 3: {
        static const char* roles[] = {"", "vip", "gm", "adm"};
        // One byte picks the whole ticket. For 21 the low bits give 1 and "n1", the next two give
        // "vip", bit 16 gives "sim", and bits 32 and 64 are clear, so the last claim is 2000000
        // and the signing secret is the right one.
        uint8_t b = script.byte();
        IdentityClaims claims{b % 4, "n" + std::to_string(b % 4), roles[(b >> 2) % 4], (b & 16) ? "sim" : "nao",
                              (b & 32) ? 999999 : 2000000};
        std::string ticket = (b & 64) ? issueTicket(claims, "wrong") : issueTicket(claims, kSecret);
        say(up::Hello{kProtocolVersion, "1.0", "hello-name", "hello-id", ticket});
        break;
      }
      case 4: {
        RoomSettings s;
        // Reaches 4, one over the limit of 3 players. The two lifetimes below reach 5100 and pass
        // their 3000 ms limit from a byte of 151 on.
        s.maxPlayers = script.byte() % 5;
        s.isVisible = script.byte() & 1;
        s.playerTtlMs = script.byte() * 20;
        s.emptyRoomTtlMs = script.byte() * 20;
        s.customProperties = script.props();
        say(up::CreateRoom{script.name(), s, script.props()});
        break;
      }
      case 5: say(up::JoinRoom{script.name(), script.props()}); break;
      case 6: say(up::JoinRandomRoom{{}, script.props()}); break;
      case 7: say(up::LeaveRoom{bool(script.byte() & 1)}); break;
      case 8: say(up::SetRoomProperties{script.props()}); break;
      case 9: say(up::SetPlayerProperties{script.props()}); break;
      case 10: {
        uint8_t b = script.byte();
        say(up::SetRoomFlags{bool(b & 1), bool(b & 2), bool(b & 4), bool(b & 8)});
        break;
      }
      case 11: {
        uint8_t b = script.byte();
        // The id falls in one of the first four blocks whichever actor is sending, so a client
        // also asks for views outside its own block.
        int32_t view = (b % 4) * kViewIdsPerActor + script.byte() % 3;
        say(up::Instantiate{view, "P", Vec3(0), Quat(1, 0, 0, 0), bool(b & 8)});
        break;
      }
      case 12: {
        uint8_t b = script.byte();
        // View, target and argument come from the same byte: 7 gives block 3, target 2 and
        // argument 7. As 4 and 5 share no factor, every pairing of block and target can occur.
        say(up::Call{(b % 4) * kViewIdsPerActor + 1, "m", static_cast<CallTarget>(b % 5), {int32_t(b)}});
        break;
      }
      case 13: {
        up::Streams st;
        int n = script.byte() % 3;
        for (int i = 0; i < n; ++i) st.updates.push_back({(script.byte() % 4) * kViewIdsPerActor + script.byte() % 3, {1}});
        say(st, Channel::Stream);
        break;
      }
      case 14: {
        uint8_t b = script.byte();
        // Odd bytes expel and even ones load a scene; 9 expels 4. The sender need not be the
        // master, so refusals are exercised too.
        if (b & 1) say(up::Expel{b % 5});
        else say(up::LoadScene{"S"});
        break;
      }
      default: {
        // Up to 47 bytes go in without encoding, so the server's decoder meets malformed messages.
        // They are read from the script even when the slot is empty.
        Bytes raw = script.rest(script.byte() % 48);
        if (c) server.receive(c, script.byte() & 1 ? Channel::Stream : Channel::Reliable, raw, now);
        break;
      }
    }
    // Runs after every step, including those that sent nothing, so a broken rule is caught at the
    // step that caused it.
    audit(server, byId);
  }
  return 0;
}

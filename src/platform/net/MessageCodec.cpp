/*
 * Turns client and server messages into bytes and back: one byte for the message's index in its
 * variant, then its members in the order its fields() passes them. FieldWriter and FieldReader are
 * the two visitors and must mirror each other, since nothing on the wire names a field. Method
 * names can shrink to numbers through a MethodNames table, so messages sharing one must be decoded
 * in the order they were encoded. Decoding yields nullopt for malformed input, leftover bytes
 * included.
 */
#include "platform/net/MessageCodec.h"

#include <type_traits>

#include "platform/net/ByteReader.h"
#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"

namespace tarrow::net {

namespace {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

/// More arguments than any call may carry; the server's own limit is lower.
constexpr size_t kMaxCallValues = 255;

// One past the largest value accepted when reading an enum: with 5, a CallTarget of 4 passes and 5
// fails. An enum not listed gets 0, so every value of it is refused until it has a branch here.
// FailureCode starts at 1 and is checked in FieldReader::get instead.
template <class E>
constexpr uint8_t enumLimit() {
  if constexpr (std::is_same_v<E, Channel>) return kChannelCount;
  else if constexpr (std::is_same_v<E, CallTarget>) return 5;
  else if constexpr (std::is_same_v<E, ByeReason>) return 10;
  else if constexpr (std::is_same_v<E, Operation>) return 12;
  else if constexpr (std::is_same_v<E, LeaveReason>) return 2;
  else return 0;
}

// A method name's slot is one count: 0, the name follows whole; 2n + 1, the name follows
// and takes number n; 2n + 2, the name numbered n.
constexpr uint64_t kMaxMethodSlot = 2 * MethodNames::kMaxNames;

struct FieldWriter {
  ByteWriter& w;
  MethodNames* names = nullptr;

  // The comma fold runs left to right, which fixes the wire order to the order of the arguments.
  template <class... T>
  void operator()(const T&... fields) { (put(fields), ...); }

  void put(bool v) { w.boolean(v); }
  void put(uint16_t v) { w.u16(v); }
  // Zigzag keeps small values short: -64 becomes 127 and takes one byte, 64 becomes 128 and takes
  // two.
  void put(int32_t v) { w.varint(v); }
  void put(double v) { w.f64(v); }
  void put(const std::string& v) { w.text(v); }
  void put(const Bytes& v) { w.bytes(v); }
  void put(const Vec3& v) { w.vector3(v); }
  void put(const Quat& v) { w.quaternion(v); }
  void put(const Value& v) { w.value(v); }
  void put(const PropertyMap& v) { w.properties(v); }
  // For name number 3, the announcing message carries 2 * 3 + 1 = 7 and the text; later ones carry
  // just 2 * 3 + 2 = 8. The announcement must reach the peer first, because its reader fails on a
  // number it has not learnt.
  void put(const MethodName& m) {
    MethodNames::Slot slot = names ? names->send(m.text) : MethodNames::Slot{};
    if (slot.number < 0) {
      w.count(0);
    } else {
      w.count(2 * static_cast<uint64_t>(slot.number) + (slot.announce ? 1 : 2));
      if (!slot.announce) return;
    }
    w.text(m.text);
  }
  // No value count is written: the byte length in front of the runs tells the reader where the
  // arguments end.
  void put(const std::vector<Value>& args) {
    StreamWriter runs;
    for (const auto& a : args) runs.write(a);
    w.bytes(runs.data());
  }
  // The ticket goes last and is left out when empty, so the reader detects it by the bytes
  // remaining. Nothing may be written after it.
  void put(const up::Hello& v) {
    const_cast<up::Hello&>(v).fields(*this);
    if (!v.ticket.empty()) w.text(v.ticket);
  }
  // Takes enums, vectors and structs with fields(). Exact overloads above win, so Bytes and
  // argument lists never reach the vector branch. A float would match here rather than widen to
  // double, and fail to compile for want of fields().
  template <class T>
  void put(const T& v) {
    if constexpr (std::is_same_v<T, ByeReason>) {
      w.i32(static_cast<int32_t>(v));  // the layout every version reads
    } else if constexpr (std::is_enum_v<T>) {
      w.u8(static_cast<uint8_t>(v));
    } else if constexpr (IsVector<T>::value) {
      w.count(v.size());
      for (const auto& item : v) put(item);
    } else {
      // fields() lists members for reading and writing alike; writing only reads them.
      const_cast<T&>(v).fields(*this);
    }
  }
};

// Fills a message's members in place. After a failed read the rest hold defaults or unchecked
// values, so the message is usable only if the reader is still ok at the end; decodeVariant checks
// that.
struct FieldReader {
  ByteReader& r;
  const MethodNames* names = nullptr;
  /// A name the message announces: learnt once the whole message has been read.
  int32_t announcedNumber = -1;
  std::string announcedName;

  template <class... T>
  void operator()(T&&... fields) { (get(fields), ...); }

  void get(bool& v) { v = r.boolean(); }
  void get(uint16_t& v) { v = r.u16(); }
  void get(int32_t& v) { v = r.varint(); }
  void get(double& v) { v = r.f64(); }
  void get(std::string& v) { v = r.text(); }
  void get(Bytes& v) { v = r.bytes(); }
  void get(Vec3& v) { v = r.vector3(); }
  void get(Quat& v) { v = r.quaternion(); }
  void get(Value& v) { v = r.value(); }
  void get(PropertyMap& v) { v = r.properties(); }
  void get(MethodName& m) {
    uint64_t slot = r.count();
    if (slot == 0) {
      m.text = r.text();
      return;
    }
    // The highest number is kMaxNames - 1, whose bare slot is 2 * (kMaxNames - 1) + 2, exactly
    // this bound. Checking first keeps a huge count from being narrowed below.
    if (slot > kMaxMethodSlot) return r.fail();  // past the table's bound
    // Both forms give the same number: (7 - 1) / 2 and (8 - 1) / 2 are 3. The odd slot is the one
    // with text.
    auto number = static_cast<int32_t>((slot - 1) / 2);
    if (slot % 2 == 1) {
      m.text = r.text();
      announcedNumber = number;
      announcedName = m.text;
    } else if (const std::string* known = names ? names->find(number) : nullptr) {
      m.text = *known;
    } else {
      r.fail();  // a number never announced on this connection
    }
  }
  void get(std::vector<Value>& args) {
    Bytes runs = r.bytes();
    args.clear();
    // This reader keeps its own state, so a value it cannot read has to be passed on to r by hand,
    // or the message would be accepted.
    StreamReader values(runs);
    while (r.ok() && !values.atEnd()) {
      // A run of absent strings costs no bytes: the count is bounded apart from the size.
      if (args.size() == kMaxCallValues || !values.read(args.emplace_back())) r.fail();
    }
  }
  void get(up::Hello& v) {
    v.fields(*this);
    if (r.ok() && !r.atEnd()) {
      v.ticket = r.text();
      if (v.ticket.empty()) r.fail();  // an empty ticket is written as none
    }
  }
  template <class T>
  void get(T& v) {
    // The raw number is range-checked before the cast, but the cast happens either way; a bad
    // value is discarded with the whole message.
    if constexpr (std::is_enum_v<T>) {
      int32_t raw = std::is_same_v<T, ByeReason> ? r.i32() : r.u8();
      if constexpr (std::is_same_v<T, FailureCode>) {
        if (raw < 1 || raw > static_cast<int32_t>(FailureCode::TimedOut)) r.fail();
      } else {
        if (raw < 0 || raw >= enumLimit<T>()) r.fail();
      }
      v = static_cast<T>(raw);
    } else if constexpr (IsVector<T>::value) {
      // Each item takes at least one byte, so a ten-byte message claiming a million items is
      // malformed. Item types that write nothing would break this count.
      size_t n = r.itemCount();
      v.clear();
      v.reserve(n);
      for (size_t i = 0; i < n && r.ok(); ++i) get(v.emplace_back());
    } else {
      v.fields(*this);
    }
  }
};

// The variant's order is part of the protocol: inserting or moving an alternative changes the
// first byte of those after it. The index must also fit in that byte.
template <class Variant>
Bytes encodeVariant(const Variant& message, MethodNames* names) {
  ByteWriter w;
  w.u8(static_cast<uint8_t>(message.index()));
  FieldWriter fw{w, names};
  std::visit([&](const auto& m) { fw.put(m); }, message);
  return std::move(w.data());
}

// Turns the runtime index into a type by trying each alternative in turn: index 2 passes I = 0 and
// 1, then reads at I = 2. An index beyond the last returns false. True means only that the type
// exists, not that its fields were read properly.
template <class Variant, size_t I = 0>
bool decodeAlternative(size_t index, FieldReader& fr, Variant& out) {
  if constexpr (I < std::variant_size_v<Variant>) {
    if (index == I) {
      std::variant_alternative_t<I, Variant> m;
      fr.get(m);
      out = std::move(m);
      return true;
    }
    return decodeAlternative<Variant, I + 1>(index, fr, out);
  }
  return false;
}

template <class Variant>
std::optional<Variant> decodeVariant(std::span<const uint8_t> data, MethodNames* names) {
  ByteReader r(data);
  uint8_t op = r.u8();
  Variant out;
  FieldReader fr{r, names};
  if (!r.ok() || !decodeAlternative(op, fr, out)) return std::nullopt;
  // Leftover bytes mean the two ends disagree on the layout, so the message is refused even though
  // every field was read.
  if (!r.ok() || !r.atEnd()) return std::nullopt;
  // Learning comes last so that a message refused above leaves the table unchanged. A name the
  // table will not take refuses the message too.
  if (fr.announcedNumber >= 0 && names && !names->learn(fr.announcedNumber, fr.announcedName)) return std::nullopt;
  return out;
}

// Both Streams types share one name, and a type without a branch gives "?", so a new message needs
// a line here.
template <class T>
constexpr const char* nameOf() {
  if constexpr (std::is_same_v<T, up::Hello>) return "Hello";
  else if constexpr (std::is_same_v<T, up::Ping>) return "Ping";
  else if constexpr (std::is_same_v<T, up::JoinLobby>) return "JoinLobby";
  else if constexpr (std::is_same_v<T, up::LeaveLobby>) return "LeaveLobby";
  else if constexpr (std::is_same_v<T, up::CreateRoom>) return "CreateRoom";
  else if constexpr (std::is_same_v<T, up::JoinRoom>) return "JoinRoom";
  else if constexpr (std::is_same_v<T, up::JoinRandomRoom>) return "JoinRandomRoom";
  else if constexpr (std::is_same_v<T, up::LeaveRoom>) return "LeaveRoom";
  else if constexpr (std::is_same_v<T, up::SetRoomProperties>) return "SetRoomProperties";
  else if constexpr (std::is_same_v<T, up::SetPlayerProperties>) return "SetPlayerProperties";
  else if constexpr (std::is_same_v<T, up::SetRoomFlags>) return "SetRoomFlags";
  else if constexpr (std::is_same_v<T, up::Instantiate>) return "Instantiate";
  else if constexpr (std::is_same_v<T, up::Destroy>) return "Destroy";
  else if constexpr (std::is_same_v<T, up::Call>) return "Call";
  else if constexpr (std::is_same_v<T, up::Streams> || std::is_same_v<T, down::Streams>) return "Streams";
  else if constexpr (std::is_same_v<T, up::LoadScene>) return "LoadScene";
  else if constexpr (std::is_same_v<T, up::Expel>) return "Expel";
  else if constexpr (std::is_same_v<T, up::FindFriends>) return "FindFriends";
  else if constexpr (std::is_same_v<T, down::Welcome>) return "Welcome";
  else if constexpr (std::is_same_v<T, down::Pong>) return "Pong";
  else if constexpr (std::is_same_v<T, down::AppStats>) return "AppStats";
  else if constexpr (std::is_same_v<T, down::LobbyJoined>) return "LobbyJoined";
  else if constexpr (std::is_same_v<T, down::LobbyLeft>) return "LobbyLeft";
  else if constexpr (std::is_same_v<T, down::RoomList>) return "RoomList";
  else if constexpr (std::is_same_v<T, down::Refused>) return "Refused";
  else if constexpr (std::is_same_v<T, down::JoinedRoom>) return "JoinedRoom";
  else if constexpr (std::is_same_v<T, down::PlayerJoined>) return "PlayerJoined";
  else if constexpr (std::is_same_v<T, down::PlayerLeft>) return "PlayerLeft";
  else if constexpr (std::is_same_v<T, down::RoomPropertiesChanged>) return "RoomPropertiesChanged";
  else if constexpr (std::is_same_v<T, down::PlayerPropertiesChanged>) return "PlayerPropertiesChanged";
  else if constexpr (std::is_same_v<T, down::RoomFlagsChanged>) return "RoomFlagsChanged";
  else if constexpr (std::is_same_v<T, down::MasterChanged>) return "MasterChanged";
  else if constexpr (std::is_same_v<T, down::Instantiated>) return "Instantiated";
  else if constexpr (std::is_same_v<T, down::Destroyed>) return "Destroyed";
  else if constexpr (std::is_same_v<T, down::Called>) return "Called";
  else if constexpr (std::is_same_v<T, down::SceneLoaded>) return "SceneLoaded";
  else if constexpr (std::is_same_v<T, down::LeftRoom>) return "LeftRoom";
  else if constexpr (std::is_same_v<T, down::FriendList>) return "FriendList";
  else if constexpr (std::is_same_v<T, down::Bye>) return "Bye";
  else if constexpr (std::is_same_v<T, up::ClaimSeat>) return "ClaimSeat";
  else if constexpr (std::is_same_v<T, down::Redirect>) return "Redirect";
  else return "?";
}

}  // namespace

// With a null table each method name travels whole, behind a slot of 0.
Bytes encode(const ClientMessage& message, MethodNames* names) { return encodeVariant(message, names); }
Bytes encode(const ServerMessage& message, MethodNames* names) { return encodeVariant(message, names); }

// Without a table, names sent with their text still decode, but a bare number fails the message.
std::optional<ClientMessage> decodeClientMessage(std::span<const uint8_t> data, MethodNames* names) {
  return decodeVariant<ClientMessage>(data, names);
}

std::optional<ServerMessage> decodeServerMessage(std::span<const uint8_t> data, MethodNames* names) {
  return decodeVariant<ServerMessage>(data, names);
}

// decay_t strips the const reference, without which no is_same test in nameOf would match. The
// result is a string literal and outlives the message.
const char* messageName(const ClientMessage& message) {
  return std::visit([](const auto& m) { return nameOf<std::decay_t<decltype(m)>>(); }, message);
}

const char* messageName(const ServerMessage& message) {
  return std::visit([](const auto& m) { return nameOf<std::decay_t<decltype(m)>>(); }, message);
}

}  // namespace tarrow::net

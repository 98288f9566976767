#pragma once
// Encoding of protocol messages: one opcode byte (the message's index in its variant)
// then the fields. Decoding rejects unknown opcodes, short or over-long input and
// out-of-range enums, so nothing on the wire can put either side in an undefined state.
#include <optional>
#include <span>

#include "platform/net/Messages.h"
#include "platform/net/MethodNames.h"

namespace tarrow::net {

// A connection's reliable messages go through the table of method names of their direction
// (the sender's numbers new names as it writes, the receiver's learns them as it reads): a
// message encoded with the table must be sent, and a connection's received messages must
// all be read with its table, in order. Without a table, names travel whole and a call that
// names its method by number alone is unreadable.
Bytes encode(const ClientMessage& message, MethodNames* names = nullptr);
Bytes encode(const ServerMessage& message, MethodNames* names = nullptr);
std::optional<ClientMessage> decodeClientMessage(std::span<const uint8_t> data, MethodNames* names = nullptr);
std::optional<ServerMessage> decodeServerMessage(std::span<const uint8_t> data, MethodNames* names = nullptr);

/// The message's name for logs ("JoinRoom").
const char* messageName(const ClientMessage& message);
const char* messageName(const ServerMessage& message);

}  // namespace tarrow::net

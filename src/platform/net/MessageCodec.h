#pragma once
// Encoding of protocol messages: one opcode byte (the message's index in its variant)
// then the fields. Decoding rejects unknown opcodes, short or over-long input and
// out-of-range enums, so nothing on the wire can put either side in an undefined state.
#include <optional>
#include <span>

#include "platform/net/Messages.h"

namespace tarrow::net {

Bytes encode(const ClientMessage& message);
Bytes encode(const ServerMessage& message);
std::optional<ClientMessage> decodeClientMessage(std::span<const uint8_t> data);
std::optional<ServerMessage> decodeServerMessage(std::span<const uint8_t> data);

/// The message's name for logs ("JoinRoom").
const char* messageName(const ClientMessage& message);
const char* messageName(const ServerMessage& message);

}  // namespace tarrow::net

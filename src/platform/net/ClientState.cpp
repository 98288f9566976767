/*
 * Maps connection states and disconnect causes to fixed names for display or logging. Both
 * functions return string literals, so the pointers stay valid for the whole run and must not be
 * freed.
 */
#include "platform/net/ClientState.h"

namespace tarrow::net {

const char* stateName(ClientState state) {
  // There is no default case, so compilers that check enum switches can point out a newly added
  // state without a name.
  switch (state) {
    case ClientState::Disconnected: return "Disconnected";
    case ClientState::ConnectingToMasterServer: return "ConnectingToMasterServer";
    case ClientState::ConnectedToMasterServer: return "ConnectedToMasterServer";
    case ClientState::JoiningLobby: return "JoiningLobby";
    case ClientState::JoinedLobby: return "JoinedLobby";
    case ClientState::Joining: return "Joining";
    case ClientState::Joined: return "Joined";
    case ClientState::DisconnectingFromGameServer: return "DisconnectingFromGameServer";
    case ClientState::Disconnecting: return "Disconnecting";
  }
  // Covers a number cast to ClientState that matches no enumerator, so callers get a printable
  // string rather than null.
  return "Unknown";
}

const char* causeName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::ClientRequest: return "ClientRequest";
    case DisconnectCause::InvalidRegion: return "InvalidRegion";
    case DisconnectCause::CouldNotConnect: return "CouldNotConnect";
    case DisconnectCause::ConnectionLost: return "ConnectionLost";
    case DisconnectCause::ServerShutdown: return "ServerShutdown";
    case DisconnectCause::ServerFull: return "ServerFull";
    case DisconnectCause::ProtocolMismatch: return "ProtocolMismatch";
    case DisconnectCause::DroppedByServer: return "DroppedByServer";
    case DisconnectCause::IdentityRefused: return "IdentityRefused";
    case DisconnectCause::Replaced: return "Replaced";
  }
  // As in stateName, a value outside the enumerators still yields a string.
  return "Unknown";
}

}  // namespace tarrow::net

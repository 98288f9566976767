#pragma once
// Where the room client stands. The states are ordered: a later state is further along
// the road from disconnected to playing in a room.
#include <string>

namespace tarrow::net {

enum class ClientState {
  Disconnected,
  ConnectingToMasterServer,
  ConnectedToMasterServer,
  JoiningLobby,
  JoinedLobby,
  Joining,                      ///< creating or joining a room
  Joined,                       ///< in a room
  DisconnectingFromGameServer,  ///< leaving a room, on the way back to the master server
  Disconnecting,
};

/// The state's name as the lobby's status line uses it ("JoinedLobby").
const char* stateName(ClientState state);

enum class DisconnectCause {
  None,
  ClientRequest,
  InvalidRegion,     ///< no address is configured for the region
  CouldNotConnect,   ///< the connection never came up
  ConnectionLost,
  ServerShutdown,
  ServerFull,
  ProtocolMismatch,
  DroppedByServer,   ///< the server ended the connection for a fault of this client
  IdentityRefused,   ///< the server did not accept the identity ticket (missing, forged, expired)
  Replaced,          ///< the same account connected again from elsewhere
};

const char* causeName(DisconnectCause cause);

}  // namespace tarrow::net

#pragma once
// Counters of one server core, read by the operator view (metrics) and the benchmarks.
#include <cstdint>

namespace tarrow::rooms {

/// The region directory's counters (a node that serves a region with others).
struct DirectoryStats {
  bool enabled = false;
  bool up = false;
  int64_t operations = 0;        ///< Redis round trips: questions, writes, heartbeats
  int64_t failures = 0;          ///< round trips that found Redis away
  int64_t latencyMicrosSum = 0;  ///< over `operations`
  int64_t latencyMicrosMax = 0;  ///< the slowest since start
  int64_t registrations = 0;     ///< times the node registered (at start and after Redis was away)
  int64_t nodesSwept = 0;        ///< lapsed nodes this node cleared out
};

struct ServerStats {
  int64_t connections = 0;       ///< connections that have introduced themselves
  int64_t rooms = 0;
  int64_t playersInRooms = 0;    ///< active players
  int64_t inactivePlayers = 0;
  int64_t messagesIn = 0;
  int64_t bytesIn = 0;
  int64_t messagesOut = 0;
  int64_t bytesOut = 0;
  int64_t connectionsDropped = 0;  ///< ended by the server for a fault of the client
  int64_t requestsRefused = 0;
  int64_t streamUpdatesRefused = 0;  ///< updates for a view the sender does not own
  int64_t sendsDropped = 0;          ///< messages not sent (too large, or the transport refused them)
  int64_t helloRefused = 0;          ///< hellos without a valid identity ticket
  int64_t connectionsReplaced = 0;   ///< ended because the same identity connected again
  int64_t redirects = 0;             ///< clients sent to the node that holds their room
  bool open = true;                  ///< no ticket secret: user IDs are taken on trust
  // Filled by the transport front: what went over the wire and what was lost on the way.
  int64_t datagramsIn = 0;
  int64_t wireBytesIn = 0;   ///< UDP payload bytes, transport headers included
  int64_t datagramsOut = 0;
  int64_t wireBytesOut = 0;
  int64_t socketReceiveDrops = 0;  ///< datagrams the kernel dropped because the server read too late
  int64_t socketSendCalls = 0;     ///< system calls that sent datagrams (many each when batched)
  int64_t socketReceiveCalls = 0;  ///< system calls that read a socket, the ones that found it empty too
  int64_t shards = 0;                ///< transport hosts, each with a thread of its own
  int64_t shardConnectionsMost = 0;  ///< connections on the busiest shard
  int64_t shardSlotsMost = 0;        ///< peer slots of the widest shard's host (it cannot pass shardSlotsBound)
  int64_t shardSlotsBound = 0;       ///< the transport's bound on the peers of one host
  DirectoryStats directory;
};

}  // namespace tarrow::rooms

#pragma once
// A component whose state travels on its object's stream. On the owner's device the room
// client asks it to write, ten times a second; on every other device it reads the values
// back in the same order, with the server time at which they were written.
#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"

namespace tarrow::net {

struct StreamInfo {
  int sender = 0;               ///< actor number of the writer
  double sentServerTime = 0.0;  ///< seconds, on the server clock
};

class NetworkObserver {
 public:
  virtual ~NetworkObserver() = default;
  /// Writing nothing sends nothing for this tick.
  virtual void onSerialize(StreamWriter& stream) = 0;
  /// A read that fails (wrong type, nothing left) ends this update for the whole object.
  virtual void onDeserialize(StreamReader& stream, const StreamInfo& info) = 0;
};

}  // namespace tarrow::net

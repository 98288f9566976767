#include "platform/net/StreamWriter.h"

namespace tarrow::net {

Bytes StreamWriter::take() {
  Bytes out = std::move(w_.data());
  w_.data().clear();
  count_ = 0;
  return out;
}

}  // namespace tarrow::net

/*
 * Packs values into runs under a shared header byte, opening a new run when the type changes or
 * the current one is full.
 */
#include "platform/net/StreamWriter.h"

namespace tarrow::net {

void StreamWriter::put(const Value& v) {
  ValueType type = typeOf(v);
  if (runLength_ == 0 || type != runType_ || runLength_ == kStreamRunLength) {
    runHeader_ = w_.size();
    w_.u8(0);
    runType_ = type;
    runLength_ = 0;
  }
  if (type == ValueType::Bool) {
    if (runLength_ % 8 == 0) w_.u8(0);
    if (std::get<bool>(v)) w_.data().back() |= static_cast<uint8_t>(1u << (runLength_ % 8));
  } else {
    w_.payload(v);
  }
  ++runLength_;
  // Rewritten after each value: three Int32 values give 4 | 2 << 4 = 0x24.
  w_.data()[runHeader_] = static_cast<uint8_t>(static_cast<uint8_t>(type) | (runLength_ - 1) << 4);
  ++count_;
}

Bytes StreamWriter::take() {
  Bytes out = std::move(w_.data());
  w_.data().clear();
  count_ = 0;
  runLength_ = 0;
  return out;
}

}  // namespace tarrow::net

#pragma once
// What the owner of a networked object writes on each stream tick: an ordered list of typed
// values. The layout carries no field names; the reader takes the values back in the same
// order and with the same types.
//
// On the wire the values travel in runs: one header byte per run of up to 16 values of one
// type (type in the low four bits, length − 1 in the high four), then the run's values
// without tags. Bools of a run are packed eight to a byte, lowest bit first; 32-bit
// integers are zigzag varints; the other types keep their fixed sizes. Remote-call
// arguments use the same encoding.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/ByteWriter.h"

namespace tarrow::net {

/// The most values one run header covers.
constexpr int kStreamRunLength = 16;

class StreamWriter {
 public:
  void write(bool v) { put(Value(v)); }
  void write(uint8_t v) { put(Value(v)); }
  void write(int16_t v) { put(Value(v)); }
  void write(int32_t v) { put(Value(v)); }
  void write(float v) { put(Value(v)); }
  void write(double v) { put(Value(v)); }
  void write(const std::string& v) { put(Value(v)); }
  void write(std::string_view v) { put(Value(std::string(v))); }
  void write(const char* v) { put(v ? Value(std::string(v)) : Value()); }
  /// A string that may be absent.
  void write(const std::optional<std::string>& v) { put(v ? Value(*v) : Value()); }
  void write(const Vec3& v) { put(Value(v)); }
  void write(const Quat& v) { put(Value(v)); }
  void write(const TextArray& v) { put(Value(v)); }
  void write(const Value& v) { put(v); }
  // Other arithmetic types would convert silently to a wire type the reader does not expect.
  template <class T>
  void write(T) = delete;

  /// Number of values written so far in this update.
  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  const Bytes& data() const { return w_.data(); }
  Bytes take();

 private:
  void put(const Value& v);
  ByteWriter w_;
  int count_ = 0;
  size_t runHeader_ = 0;  ///< where the open run's header byte is
  ValueType runType_ = ValueType::Null;
  int runLength_ = 0;  ///< 0: no run open
};

}  // namespace tarrow::net

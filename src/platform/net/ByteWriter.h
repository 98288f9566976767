#pragma once
// Little-endian binary writer for the wire: fixed-size numbers, variable-length counts,
// zigzag varints, length-prefixed strings and tagged values.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/net/Value.h"

namespace tarrow::net {

using Bytes = std::vector<uint8_t>;

class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(Bytes& out) : out_(&out) {}
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  void u8(uint8_t v) { out_->push_back(v); }
  void u16(uint16_t v);
  void u32(uint32_t v);
  void u64(uint64_t v);
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
  void f32(float v);
  void f64(double v);
  void boolean(bool v) { u8(v ? 1 : 0); }
  /// Unsigned LEB128: counts and lengths.
  void count(uint64_t v);
  /// Zigzag then LEB128: small magnitudes of either sign take one byte.
  void varint(int32_t v) { count((static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31)); }
  void text(std::string_view s);
  void bytes(const Bytes& b);
  void vector3(const Vec3& v);
  void quaternion(const Quat& q);

  /// A value with its type tag.
  void value(const Value& v);
  /// A value without its tag (32-bit integers as zigzag varints, bools as one byte).
  void payload(const Value& v);
  void properties(const PropertyMap& map);

  const Bytes& data() const { return *out_; }
  Bytes& data() { return *out_; }
  size_t size() const { return out_->size(); }

 private:
  Bytes own_;
  Bytes* out_ = &own_;
};

}  // namespace tarrow::net

#pragma once
// Bounds-checked reader matching ByteWriter. A read past the end or a malformed field marks
// the reader failed; every later read returns a default and the failure stays visible, so
// decoding code checks ok() once at the end instead of after every field.
#include <cstdint>
#include <span>
#include <string>

#include "platform/net/ByteWriter.h"
#include "platform/net/Value.h"

namespace tarrow::net {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  uint64_t u64();
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  int64_t i64() { return static_cast<int64_t>(u64()); }
  float f32();
  double f64();
  bool boolean();
  uint64_t count();
  /// A zigzag varint of ByteWriter::varint; more than 32 bits is malformed.
  int32_t varint();
  /// A count of items that each take at least one byte: larger than what is left is malformed.
  size_t itemCount();
  std::string text();
  Bytes bytes();
  Vec3 vector3();
  Quat quaternion();

  Value value();
  /// A value of the given type without its tag.
  Value payload(ValueType type);
  /// Reads a value's type tag without consuming it (Null when nothing is left).
  std::optional<ValueType> peekType() const;
  PropertyMap properties();

  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }
  bool atEnd() const { return remaining() == 0; }

 private:
  bool need(size_t n);
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace tarrow::net

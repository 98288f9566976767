/*
 * Decodes the little-endian format of ByteWriter from a byte span. Fixed-size reads go through
 * need(), which checks the bounds before pos_ moves, while lengths go through count() and
 * itemCount(). Compound readers are built from these, so one failure in ok_ stops everything that
 * follows. Results are meaningful only if ok() still holds after the last read.
 */
#include "platform/net/ByteReader.h"

#include <bit>

namespace tarrow::net {

bool ByteReader::need(size_t n) {
  // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + n could for a huge
  // n.
  if (!ok_ || data_.size() - pos_ < n) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t ByteReader::u8() {
  if (!need(1)) return 0;
  return data_[pos_++];
}

uint16_t ByteReader::u16() {
  if (!need(2)) return 0;
  uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

uint32_t ByteReader::u32() {
  if (!need(4)) return 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
  pos_ += 4;
  return v;
}

uint64_t ByteReader::u64() {
  if (!need(8)) return 0;
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
  pos_ += 8;
  return v;
}

float ByteReader::f32() { return std::bit_cast<float>(u32()); }
double ByteReader::f64() { return std::bit_cast<double>(u64()); }

bool ByteReader::boolean() {
  uint8_t b = u8();
  // Only 0 and 1 are valid, so any other byte fails the whole read rather than counting as true.
  if (b > 1) ok_ = false;
  return b == 1;
}

// Each byte carries seven bits, lowest group first, and its high bit says another follows: AC 02
// gives 44 + (2 << 7) = 300.
uint64_t ByteReader::count() {
  uint64_t v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    uint8_t b = u8();
    if (!ok_) return 0;
    v |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) return v;
  }
  ok_ = false;  // more than ten bytes: not a count we wrote
  return 0;
}

int32_t ByteReader::varint() {
  uint64_t raw = count();
  if (raw > 0xffffffffu) {
    ok_ = false;
    return 0;
  }
  auto z = static_cast<uint32_t>(raw);
  // Undoes the zigzag, where even numbers are non-negative and odd ones negative: 4 gives 2, 3
  // gives -2.
  return static_cast<int32_t>((z >> 1) ^ (0u - (z & 1u)));
}

size_t ByteReader::itemCount() {
  uint64_t n = count();
  // Rejecting the length here keeps a corrupt one from causing a huge allocation or a read past
  // the end in the callers.
  if (n > remaining()) {
    ok_ = false;
    return 0;
  }
  return static_cast<size_t>(n);
}

std::string ByteReader::text() {
  size_t n = itemCount();
  if (!ok_) return {};
  std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
  pos_ += n;
  return s;
}

Bytes ByteReader::bytes() {
  size_t n = itemCount();
  if (!ok_) return {};
  Bytes b(data_.begin() + pos_, data_.begin() + pos_ + n);
  pos_ += n;
  return b;
}

Vec3 ByteReader::vector3() {
  // Separate declarators are evaluated left to right, which function arguments would not
  // guarantee, so the fields come off the wire in order.
  float x = f32(), y = f32(), z = f32();
  return {x, y, z};
}

Quat ByteReader::quaternion() {
  float x = f32(), y = f32(), z = f32(), w = f32();
  // The wire holds x, y, z, w, but the constructor takes w first.
  return Quat(w, x, y, z);
}

std::optional<ValueType> ByteReader::peekType() const {
  if (!ok_ || pos_ >= data_.size()) return std::nullopt;
  uint8_t tag = data_[pos_];
  if (tag >= kValueTypeCount) return std::nullopt;
  return static_cast<ValueType>(tag);
}

Value ByteReader::value() {
  uint8_t tag = u8();
  if (!ok_) return {};
  return payload(static_cast<ValueType>(tag));
}

Value ByteReader::payload(ValueType type) {
  if (!ok_) return {};
  switch (type) {
    case ValueType::Null: return std::monostate{};
    case ValueType::Bool: return boolean();
    case ValueType::Byte: return u8();
    case ValueType::Int16: return i16();
    case ValueType::Int32: return varint();
    case ValueType::Float32: return f32();
    case ValueType::Float64: return f64();
    case ValueType::String: return text();
    case ValueType::Vector3: return vector3();
    case ValueType::Quaternion: return quaternion();
    case ValueType::TextArray: {
      size_t n = itemCount();
      TextArray a;
      a.reserve(n);
      for (size_t i = 0; i < n && ok_; ++i) a.push_back(text());
      return a;
    }
  }
  // Reached when the tag matches no known type; its length is unknown, so reading cannot go on.
  ok_ = false;
  return {};
}

PropertyMap ByteReader::properties() {
  PropertyMap map;
  size_t n = itemCount();
  for (size_t i = 0; i < n && ok_; ++i) {
    std::string key = text();
    Value v = value();
    // A half-read entry is dropped, but earlier ones stay in the map, so callers must check ok()
    // before using it.
    if (ok_) map[std::move(key)] = std::move(v);
  }
  return map;
}

}  // namespace tarrow::net

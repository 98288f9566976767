/*
 * Appends encoded values to a byte vector, either the writer's own or one supplied by the caller.
 * Numbers go out lowest byte first, and strings, arrays and maps are preceded by their count.
 * ByteReader mirrors this layout field by field, so a change to the order or width here needs the
 * same change there.
 */
#include "platform/net/ByteWriter.h"

#include <bit>

namespace tarrow::net {

void ByteWriter::u16(uint16_t v) {
  out_->push_back(static_cast<uint8_t>(v));
  out_->push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::u32(uint32_t v) {
  for (int i = 0; i < 4; ++i) out_->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::u64(uint64_t v) {
  for (int i = 0; i < 8; ++i) out_->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
void ByteWriter::f64(double v) { u64(std::bit_cast<uint64_t>(v)); }

// Emits seven bits at a time, lowest first, with the high bit set on all but the last byte: 300
// becomes AC 02, and values below 128 take one byte.
void ByteWriter::count(uint64_t v) {
  while (v >= 0x80) {
    out_->push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out_->push_back(static_cast<uint8_t>(v));
}

void ByteWriter::text(std::string_view s) {
  count(s.size());
  out_->insert(out_->end(), s.begin(), s.end());
}

void ByteWriter::bytes(const Bytes& b) {
  count(b.size());
  out_->insert(out_->end(), b.begin(), b.end());
}

void ByteWriter::vector3(const Vec3& v) {
  f32(v.x);
  f32(v.y);
  f32(v.z);
}

void ByteWriter::quaternion(const Quat& q) {
  f32(q.x);
  f32(q.y);
  f32(q.z);
  f32(q.w);
}

void ByteWriter::value(const Value& v) {
  // The tag is the variant's index, so the order of Value's alternatives must match ValueType,
  // which the reader casts the tag to.
  u8(static_cast<uint8_t>(v.index()));
  payload(v);
}

void ByteWriter::payload(const Value& v) {
  struct Visitor {
    ByteWriter& w;
    void operator()(std::monostate) const {}
    void operator()(bool b) const { w.boolean(b); }
    void operator()(uint8_t b) const { w.u8(b); }
    void operator()(int16_t i) const { w.i16(i); }
    // Unlike the 16-bit case, which is always two bytes, this one varies in length.
    void operator()(int32_t i) const { w.varint(i); }
    void operator()(float f) const { w.f32(f); }
    void operator()(double d) const { w.f64(d); }
    void operator()(const std::string& s) const { w.text(s); }
    void operator()(const Vec3& p) const { w.vector3(p); }
    void operator()(const Quat& q) const { w.quaternion(q); }
    void operator()(const TextArray& a) const {
      w.count(a.size());
      for (const auto& s : a) w.text(s);
    }
  };
  std::visit(Visitor{*this}, v);
}

void ByteWriter::properties(const PropertyMap& map) {
  count(map.size());
  for (const auto& [key, v] : map) {
    text(key);
    value(v);
  }
}

}  // namespace tarrow::net

#pragma once
// Reads back one stream update (or one call's arguments) value by value. Each read names
// the type it expects; a value of another type is an error that ends the reading of this
// update: that read and every later one return false and leave their target untouched, so
// the values read before the error stay applied and nothing after it is.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/net/ByteReader.h"

namespace tarrow::net {

class StreamReader {
 public:
  explicit StreamReader(std::span<const uint8_t> data) : r_(data) {}

  bool read(bool& out) { return take(out); }
  bool read(uint8_t& out) { return take(out); }
  bool read(int16_t& out) { return take(out); }
  bool read(int32_t& out) { return take(out); }
  bool read(float& out) { return take(out); }
  bool read(double& out) { return take(out); }
  /// A present string; an absent one is an error here.
  bool read(std::string& out) { return take(out); }
  /// A string that may be absent.
  bool read(std::optional<std::string>& out);
  bool read(Vec3& out) { return take(out); }
  bool read(Quat& out) { return take(out); }
  bool read(TextArray& out) { return take(out); }
  /// Any value, whatever its type.
  bool read(Value& out);

  /// The next value read as T, or nothing (and the reader failed) on a mismatch.
  template <class T>
  std::optional<T> next() {
    T v{};
    if (!read(v)) return std::nullopt;
    return v;
  }

  bool failed() const { return !error_.empty(); }
  /// What went wrong, for the log ("value 3 is float, int16 expected"); empty if nothing.
  const std::string& error() const { return error_; }
  /// Values read successfully so far.
  int position() const { return position_; }
  bool atEnd() const { return runLeft_ == 0 && r_.atEnd(); }

 private:
  template <class T>
  bool take(T& out);
  /// The next value when it is of the type asked (any type when none is asked).
  bool takeValue(std::optional<ValueType> type, Value& out);
  /// The type of the next value, opening its run; nothing at the end or once failed (a bad
  /// run header fails the reader).
  std::optional<ValueType> peek();
  void failWith(std::string why);

  ByteReader r_;
  int position_ = 0;
  std::string error_;
  ValueType runType_ = ValueType::Null;
  int runLeft_ = 0;   ///< values left in the open run
  int runIndex_ = 0;  ///< values already read from it
  uint8_t bits_ = 0;  ///< the bool run's current byte
};

template <class T>
bool StreamReader::take(T& out) {
  // Not a constant expression under every standard library (a string's storage), so at run time.
  const ValueType type = static_cast<ValueType>(Value(T{}).index());
  Value v;
  if (!takeValue(type, v)) return false;
  out = std::get<T>(std::move(v));
  return true;
}

}  // namespace tarrow::net

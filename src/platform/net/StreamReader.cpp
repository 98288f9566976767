/*
 * Decodes values packed in runs, where one header byte gives the type and count of the values
 * after it. Reads go through takeValue, which has peek open a run when none is left.
 */
#include "platform/net/StreamReader.h"

#include <fmt/format.h>

namespace tarrow::net {

void StreamReader::failWith(std::string why) {
  // Keeps the first error; the position is one-based.
  if (error_.empty()) error_ = fmt::format("value {}: {}", position_ + 1, why);
}

std::optional<ValueType> StreamReader::peek() {
  if (failed()) return std::nullopt;
  if (runLeft_ > 0) return runType_;
  if (r_.atEnd()) return std::nullopt;
  uint8_t header = r_.u8();
  if ((header & 0x0f) >= kValueTypeCount) {
    failWith("malformed value");
    return std::nullopt;
  }
  runType_ = static_cast<ValueType>(header & 0x0f);
  // The high four bits hold the count less one: 0x21 opens a run of three values of type 1.
  runLeft_ = (header >> 4) + 1;
  runIndex_ = 0;
  return runType_;
}

bool StreamReader::takeValue(std::optional<ValueType> type, Value& out) {
  auto found = peek();
  if (!found) {
    if (!failed()) failWith(type ? fmt::format("nothing left, {} expected", typeName(*type)) : "nothing left");
    return false;
  }
  if (type && *found != *type) {
    failWith(fmt::format("{} found, {} expected", typeName(*found), typeName(*type)));
    return false;
  }
  Value v;
  if (*found == ValueType::Bool) {
    // Bools are packed eight to a byte, lowest bit first, so a run of ten loads bytes at indexes 0
    // and 8.
    if (runIndex_ % 8 == 0) bits_ = r_.u8();
    v = ((bits_ >> (runIndex_ % 8)) & 1) != 0;
  } else {
    v = r_.payload(*found);
  }
  if (!r_.ok()) {
    failWith("malformed value");
    return false;
  }
  --runLeft_;
  ++runIndex_;
  ++position_;
  out = std::move(v);
  return true;
}

bool StreamReader::read(std::optional<std::string>& out) {
  // At the end or after a failure this is false, and take reports it.
  if (peek() == ValueType::Null) {
    Value ignored;
    takeValue(ValueType::Null, ignored);
    out.reset();
    return true;
  }
  std::string s;
  if (!take(s)) return false;
  out = std::move(s);
  return true;
}

bool StreamReader::read(Value& out) { return takeValue(std::nullopt, out); }

}  // namespace tarrow::net

#include "platform/net/StreamReader.h"

#include <fmt/format.h>

namespace tarrow::net {

void StreamReader::failWith(std::string why) {
  if (error_.empty()) error_ = fmt::format("value {}: {}", position_ + 1, why);
}

bool StreamReader::expect(ValueType type) {
  if (failed()) return false;
  auto found = r_.peekType();
  if (!found) {
    failWith(r_.atEnd() ? fmt::format("nothing left, {} expected", typeName(type))
                        : std::string("malformed value"));
    return false;
  }
  if (*found != type) {
    failWith(fmt::format("{} found, {} expected", typeName(*found), typeName(type)));
    return false;
  }
  return true;
}

bool StreamReader::read(std::optional<std::string>& out) {
  if (failed()) return false;
  if (r_.peekType() == ValueType::Null) {
    r_.value();
    out.reset();
    ++position_;
    return true;
  }
  std::string s;
  if (!take(s)) return false;
  out = std::move(s);
  return true;
}

bool StreamReader::read(Value& out) {
  if (failed()) return false;
  if (!r_.peekType()) {
    failWith(r_.atEnd() ? "nothing left" : "malformed value");
    return false;
  }
  Value v = r_.value();
  if (!r_.ok()) {
    failWith("malformed value");
    return false;
  }
  out = std::move(v);
  ++position_;
  return true;
}

}  // namespace tarrow::net

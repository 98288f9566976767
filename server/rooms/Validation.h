#pragma once
// Checks applied to everything a client names or stores: names, property maps and the
// property set a change would leave behind.
#include <string>
#include <string_view>

#include "platform/net/Value.h"
#include "server/rooms/ServerLimits.h"

namespace tarrow::rooms {

class Validation {
 public:
  explicit Validation(const ServerLimits& limits) : limits_(limits) {}

  /// Not longer than the limit, no control characters; empty only when allowed.
  bool name(std::string_view s, bool allowEmpty = false) const;
  /// A name, and no "<" or ">": rosters draw nicknames as rich text.
  bool nickname(std::string_view s, bool allowEmpty = false) const;
  /// Keys and values of a change set; empty text when fine, else the reason.
  std::string changes(const net::PropertyMap& changes) const;
  /// What the stored set would be after merging: empty when fine, else the reason.
  std::string merged(const net::PropertyMap& current, const net::PropertyMap& changes) const;

 private:
  const ServerLimits& limits_;
};

}  // namespace tarrow::rooms

#pragma once
// The method names of remote calls, numbered once per connection and direction. The sender
// numbers a name the first time it sends it (that call carries the name and its number);
// later calls carry the number alone. Each end of each direction keeps one table: the
// sender's hands out numbers, the receiver's reads them back. Both start empty with the
// connection. A name past the table's bound, or longer than an entry may be, travels whole
// in every call and takes no number.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarrow::net {

class MethodNames {
 public:
  static constexpr size_t kMaxNames = 256;
  static constexpr size_t kMaxNameBytes = 255;

  /// How a name travels in one call.
  struct Slot {
    int32_t number = -1;    ///< -1: the name travels whole, unnumbered
    bool announce = false;  ///< the first time: the name travels with its new number
  };

  /// Sender's side: the slot for `name`, numbering it if it is new and the table has room.
  Slot send(const std::string& name);

  /// Receiver's side: takes an announced name; false when it is not the next number, the
  /// table is full or the name is too long (a protocol fault).
  bool learn(int32_t number, const std::string& name);
  /// Receiver's side: the name a number stands for, null when it was never announced.
  const std::string* find(int32_t number) const;

  size_t size() const { return names_.size(); }
  void clear();

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, int32_t> numbers_;  ///< sender's side only
};

}  // namespace tarrow::net

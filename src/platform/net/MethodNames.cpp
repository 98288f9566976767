/*
 * Gives names numbers that equal their index in names_, so both ends agree as long as names are
 * learned in the order they were sent.
 */
#include "platform/net/MethodNames.h"

namespace tarrow::net {

MethodNames::Slot MethodNames::send(const std::string& name) {
  if (auto it = numbers_.find(name); it != numbers_.end()) return {it->second, false};
  if (names_.size() >= kMaxNames || name.size() > kMaxNameBytes) return {};
  auto number = static_cast<int32_t>(names_.size());
  names_.push_back(name);
  numbers_.emplace(name, number);
  return {number, true};
}

bool MethodNames::learn(int32_t number, const std::string& name) {
  // With three names held, only 3 is taken; a gap or a repeat would shift the later numbers.
  if (number != static_cast<int32_t>(names_.size()) || names_.size() >= kMaxNames || name.size() > kMaxNameBytes)
    return false;
  names_.push_back(name);
  return true;
}

const std::string* MethodNames::find(int32_t number) const {
  if (number < 0 || static_cast<size_t>(number) >= names_.size()) return nullptr;
  return &names_[static_cast<size_t>(number)];
}

void MethodNames::clear() {
  names_.clear();
  numbers_.clear();
}

}  // namespace tarrow::net

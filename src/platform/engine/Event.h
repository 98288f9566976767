#pragma once
// A list of listeners that can be added, removed one by one (by the id addListener gave)
// or all at once. Invoking is safe while listeners add or remove others.
#include <functional>
#include <utility>
#include <vector>

namespace tarrow {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  int addListener(Listener fn) {
    int id = ++lastId_;
    listeners_.push_back({id, std::move(fn)});
    return id;
  }
  void removeListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void invoke(Args... args) const {
    auto snapshot = listeners_;
    for (auto& e : snapshot) e.fn(args...);
  }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int lastId_ = 0;
};

}  // namespace tarrow

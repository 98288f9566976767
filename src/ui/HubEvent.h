#pragma once
// One event of a hub: a list of (target, handler) subscriptions raised in subscription order.
// Subscribing the same pair twice makes it hear each raise twice; unsubscribing removes the
// most recent equal pair. A raise reaches the subscribers registered at that moment and
// skips targets that have been destroyed since.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/Object.h"

namespace tarrow {

template <class... Args>
class HubEvent {
 public:
  template <class T>
  void subscribe(T* target, void (T::*handler)(Args...)) {
    if (!target || !handler) return;
    Entry e{keyOf(target, handler), static_cast<const Object*>(target)->lifeToken(),
            [target, handler](Args... args) { (target->*handler)(args...); }};
    entries_.push_back(std::move(e));
  }

  template <class T>
  void unsubscribe(T* target, void (T::*handler)(Args...)) {
    Key key = keyOf(target, handler);
    auto it = std::find_if(entries_.rbegin(), entries_.rend(), [&](const Entry& e) { return e.key == key; });
    if (it != entries_.rend()) entries_.erase(std::next(it).base());
  }

  void raise(Args... args) const {
    auto snapshot = entries_;
    for (auto& e : snapshot) {
      auto alive = e.life.lock();
      if (alive && *alive) e.call(args...);
    }
  }

  size_t subscriberCount() const { return entries_.size(); }

 private:
  /// A subscription is identified by its target's address and the handler's bytes and type.
  struct Key {
    const void* target = nullptr;
    std::type_index type = typeid(void);
    std::array<unsigned char, 2 * sizeof(void*)> handler{};
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    std::weak_ptr<Object*> life;
    std::function<void(Args...)> call;
  };

  template <class T>
  static Key keyOf(T* target, void (T::*handler)(Args...)) {
    using Handler = void (T::*)(Args...);
    static_assert(sizeof(Handler) <= sizeof(Key::handler) && std::is_trivially_copyable_v<Handler>);
    Key k;
    k.target = target;
    k.type = typeid(Handler);
    std::memcpy(k.handler.data(), &handler, sizeof(Handler));
    return k;
  }

  std::vector<Entry> entries_;
};

}  // namespace tarrow

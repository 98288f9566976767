#pragma once
// Base of everything the engine owns (objects and components), and the weak handle that
// scene references use: a Ref reads as empty once its target is destroyed.
#include <memory>

namespace tarrow {

class Object {
 public:
  Object() : life_(std::make_shared<Object*>(this)) {}
  virtual ~Object() { *life_ = nullptr; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::weak_ptr<Object*> lifeToken() const { return life_; }

 private:
  std::shared_ptr<Object*> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) token_ = static_cast<const Object*>(target)->lifeToken();
  }

  T* get() const {
    auto alive = token_.lock();
    return (alive && *alive) ? ptr_ : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { token_.reset(); ptr_ = nullptr; }

 private:
  std::weak_ptr<Object*> token_;
  T* ptr_ = nullptr;
};

}  // namespace tarrow

#pragma once
// Routines: C++20 coroutines owned by a component. A routine runs synchronously until its
// first co_await, then resumes in the frame's routine phase:
//   co_await seconds(2);        // game seconds
//   co_await nextFrame();
//   co_await until([&] { return ready; });
//   Response r = co_await request;   // any Completion<T>: an outside completion
//   co_await otherRoutine();    // a child routine, run to its end
// Routines are dropped (their frames destroyed) when their component is disabled or destroyed.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tarrow {

class RoutineScheduler;
class Component;

/// The shared state of one top-level routine and every child it awaits.
struct RoutineContext : std::enable_shared_from_this<RoutineContext> {
  RoutineScheduler* scheduler = nullptr;
  const Component* owner = nullptr;
  std::coroutine_handle<> top;
  bool running = false;
  bool cancelled = false;
  bool failed = false;
  bool finished = false;
};

class Routine {
 public:
  struct promise_type {
    std::shared_ptr<RoutineContext> ctx;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation && !(p.ctx && p.ctx->failed)) return p.continuation;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }

  // Awaiting a child routine runs it inside the parent's context.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) {
    h_.promise().ctx = parent.promise().ctx;
    h_.promise().continuation = parent;
    return h_;
  }
  void await_resume() const noexcept {}

  Handle release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

/// Identifies a started routine so it can be stopped; empty once it has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineContext> c) : ctx_(std::move(c)) {}
  bool running() const {
    auto c = ctx_.lock();
    return c && !c->finished && !c->cancelled;
  }
  std::shared_ptr<RoutineContext> context() const { return ctx_.lock(); }

 private:
  std::weak_ptr<RoutineContext> ctx_;
};

/// Resumes suspended routines in the frame's routine phase, in the order they suspended.
class RoutineScheduler {
 public:
  RoutineScheduler(const double* now, const uint64_t* frame) : now_(now), frame_(frame) {}
  ~RoutineScheduler();

  RoutineHandle start(const Component* owner, Routine routine);
  void stop(const RoutineHandle& handle);
  void stopAll(const Component* owner);
  void stopEverything();
  /// Resumes every routine whose wait is over; waits made during this pass wait for the next.
  void resumeDue();
  size_t runningCount() const { return contexts_.size(); }

  // Used by the awaiters.
  void waitUntilTime(RoutineContext* ctx, std::coroutine_handle<> h, double seconds);
  void waitNextFrame(RoutineContext* ctx, std::coroutine_handle<> h);
  void waitUntil(RoutineContext* ctx, std::coroutine_handle<> h, std::function<bool()> ready);
  void reportFailure(RoutineContext* ctx, const char* what);
  std::function<void(const char*)> onFailure;  ///< where an escaped exception is reported

 private:
  enum class Kind { Time, Frame, Condition };
  struct Wait {
    std::shared_ptr<RoutineContext> ctx;
    std::coroutine_handle<> handle;
    Kind kind;
    double due;
    uint64_t frame;
    std::function<bool()> ready;
  };
  void resume(RoutineContext* ctx, std::coroutine_handle<> h);
  void finishIfOver(RoutineContext* ctx);
  void destroy(RoutineContext* ctx);

  const double* now_;
  const uint64_t* frame_;
  std::vector<Wait> waits_;
  std::vector<std::shared_ptr<RoutineContext>> contexts_;
};

// ---- awaiters ---------------------------------------------------------------------------

struct SecondsAwaiter {
  double duration;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto* ctx = h.promise().ctx.get();
    ctx->scheduler->waitUntilTime(ctx, h, duration);
  }
  void await_resume() const noexcept {}
};
/// Waits this many game seconds.
inline SecondsAwaiter seconds(double s) { return {s}; }

struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto* ctx = h.promise().ctx.get();
    ctx->scheduler->waitNextFrame(ctx, h);
  }
  void await_resume() const noexcept {}
};
inline NextFrameAwaiter nextFrame() { return {}; }

struct UntilAwaiter {
  std::function<bool()> ready;
  bool await_ready() const { return ready(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto* ctx = h.promise().ctx.get();
    ctx->scheduler->waitUntil(ctx, h, ready);
  }
  void await_resume() const noexcept {}
};
/// Waits until the condition holds, checked once per frame.
inline UntilAwaiter until(std::function<bool()> condition) { return {std::move(condition)}; }

/// An outside completion (a web transfer, a service answer) that a routine can await.
/// The producer keeps a copy and calls complete() on the main thread.
template <class T>
class Completion {
 public:
  Completion() : state_(std::make_shared<std::optional<T>>()) {}

  void complete(T value) const {
    if (!state_->has_value()) *state_ = std::move(value);
  }
  bool done() const { return state_->has_value(); }
  const T& value() const { return **state_; }

  bool await_ready() const noexcept { return done(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto* ctx = h.promise().ctx.get();
    auto state = state_;
    ctx->scheduler->waitUntil(ctx, h, [state] { return state->has_value(); });
  }
  T await_resume() const { return **state_; }

 private:
  std::shared_ptr<std::optional<T>> state_;
};

}  // namespace tarrow

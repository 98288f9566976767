/*
 * Runs coroutines on behalf of components. start wraps a routine in a context and runs it at once
 * to its first suspension; the wait functions park its handle in waits_, and resumeDue resumes
 * those that are due. After each resumption finishIfOver tears down a routine that is done,
 * cancelled or failed. A frame cannot be destroyed while it executes, so stopping from inside only
 * marks it.
 */
#include "platform/engine/Routine.h"

#include <algorithm>

namespace tarrow {

namespace {
constexpr double kTimeEpsilon = 1e-9;  // frame times are sums of fractions: absorb rounding
}

void Routine::promise_type::unhandled_exception() {
  const char* what = "unknown exception";
  std::string text;
  try {
    // Rethrowing the current exception lets the handlers below sort it by type and read its
    // message.
    throw;
  } catch (const std::exception& e) {
    text = e.what();
    what = text.c_str();
  } catch (...) {
  }
  if (ctx) {
    // Only marked here, as the frame is still executing; finishIfOver destroys it once control
    // returns to resume.
    ctx->failed = true;
    if (ctx->scheduler) ctx->scheduler->reportFailure(ctx.get(), what);
  }
}

RoutineScheduler::~RoutineScheduler() { stopEverything(); }

void RoutineScheduler::reportFailure(RoutineContext*, const char* what) {
  if (onFailure) onFailure(what);
}

RoutineHandle RoutineScheduler::start(const Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  auto ctx = std::make_shared<RoutineContext>();
  ctx->scheduler = this;
  ctx->owner = owner;
  Routine::Handle h = routine.release();
  h.promise().ctx = ctx;
  ctx->top = h;
  // Listed before the first resume, so a stop during that first step can find it. A routine that
  // never suspends is already finished when start returns.
  contexts_.push_back(ctx);
  RoutineHandle handle{ctx};
  resume(ctx.get(), h);
  return handle;
}

void RoutineScheduler::resume(RoutineContext* ctx, std::coroutine_handle<> h) {
  // Keep the context alive while its code runs, even if the routine stops itself.
  if (ctx->finished) return;
  auto keep = ctx->shared_from_this();
  ctx->running = true;
  h.resume();
  ctx->running = false;
  finishIfOver(ctx);
}

void RoutineScheduler::finishIfOver(RoutineContext* ctx) {
  if (ctx->top.done() || ctx->cancelled || ctx->failed) destroy(ctx);
}

void RoutineScheduler::destroy(RoutineContext* ctx) {
  if (ctx->running) {  // stopped from inside itself: torn down when it suspends
    ctx->cancelled = true;
    return;
  }
  auto it = std::find_if(contexts_.begin(), contexts_.end(), [ctx](auto& c) { return c.get() == ctx; });
  // No longer listed means already torn down, so a repeated stop does nothing.
  if (it == contexts_.end()) return;
  auto keep = *it;
  contexts_.erase(it);
  // A wait left behind would resume a destroyed frame.
  std::erase_if(waits_, [ctx](const Wait& w) { return w.ctx.get() == ctx; });
  ctx->finished = true;
  if (ctx->top) {
    // By now the context is unlisted and marked finished, so a stop issued by a destructor in the
    // frame finds nothing to do.
    auto top = std::exchange(ctx->top, {});
    top.destroy();  // destroys awaited children with it
  }
}

void RoutineScheduler::stop(const RoutineHandle& handle) {
  if (auto c = handle.context()) destroy(c.get());
}

void RoutineScheduler::stopAll(const Component* owner) {
  // Gathered first because destroy erases from contexts_, which would break the loop over it.
  std::vector<RoutineContext*> doomed;
  for (auto& c : contexts_)
    if (c->owner == owner) doomed.push_back(c.get());
  for (auto* c : doomed) destroy(c);
}

void RoutineScheduler::stopEverything() {
  while (!contexts_.empty()) {
    auto* c = contexts_.back().get();
    // With the flag still set, destroy would only mark the context and this loop would never end.
    c->running = false;
    destroy(c);
  }
}

void RoutineScheduler::waitUntilTime(RoutineContext* ctx, std::coroutine_handle<> h, double s) {
  // Stores an absolute time: a 0.5 second wait begun at 10.0 is due at 10.5.
  waits_.push_back({ctx->shared_from_this(), h, Kind::Time, *now_ + s, 0, {}});
}

void RoutineScheduler::waitNextFrame(RoutineContext* ctx, std::coroutine_handle<> h) {
  waits_.push_back({ctx->shared_from_this(), h, Kind::Frame, 0.0, *frame_, {}});
}

void RoutineScheduler::waitUntil(RoutineContext* ctx, std::coroutine_handle<> h, std::function<bool()> ready) {
  waits_.push_back({ctx->shared_from_this(), h, Kind::Condition, 0.0, *frame_, std::move(ready)});
}

void RoutineScheduler::resumeDue() {
  // Only waits that existed when the pass began are considered.
  std::vector<Wait> due;
  const size_t n = waits_.size();
  std::vector<Wait> keep;
  keep.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    Wait& w = waits_[i];
    bool ready = false;
    switch (w.kind) {
      case Kind::Time: ready = *now_ + kTimeEpsilon >= w.due; break;
      // A wait made in frame 7 is ready from frame 8 on, never within 7.
      case Kind::Frame: ready = *frame_ > w.frame; break;
      case Kind::Condition: ready = w.ready(); break;
    }
    (ready ? due : keep).push_back(std::move(w));
  }
  // Replaced before anything resumes, so waits added by the resumed routines join the new list and
  // are kept for the next pass.
  waits_ = std::move(keep);
  for (auto& w : due) {
    // A routine stopped by an earlier resumption in this pass must not run.
    if (!w.ctx->finished && !w.ctx->cancelled) resume(w.ctx.get(), w.handle);
  }
}

}  // namespace tarrow

#pragma once
// The ranking answer, rendered once and handed out until a write of this store may have
// changed it, or until it is `maxAgeSeconds` old (other processes sharing the database, such
// as the operator commands, write without telling this one).
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tarrow::backend {

class RankingCache {
 public:
  explicit RankingCache(double maxAgeSeconds) : maxAge_(maxAgeSeconds) {}

  /// The cached answer, or a fresh one from `render` when `writeCount` moved or it aged out.
  std::shared_ptr<const std::string> answer(uint64_t writeCount, double now,
                                            const std::function<std::string()>& render) {
    {
      std::lock_guard lock(mutex_);
      if (body_ && writeCount == writeCount_ && now - renderedAt_ < maxAge_) return body_;
    }
    // Rendered outside the lock; a write landing meanwhile leaves an older count stored, so the
    // next request renders again.
    auto body = std::make_shared<const std::string>(render());
    std::lock_guard lock(mutex_);
    body_ = body;
    writeCount_ = writeCount;
    renderedAt_ = now;
    return body;
  }

 private:
  double maxAge_;
  std::mutex mutex_;
  std::shared_ptr<const std::string> body_;
  uint64_t writeCount_ = 0;
  double renderedAt_ = 0;
};

}  // namespace tarrow::backend

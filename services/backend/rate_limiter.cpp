/*
 * Keeps a token count per key and brings it up to date only when that key asks again, so no timer
 * is needed.
 */
#include "services/backend/rate_limiter.h"

#include <algorithm>

namespace skirmish {

double RateLimiter::refilled(const Bucket& b, Clock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - b.at).count();
  // At 2 per second with a burst of 5, a bucket left with 1 token holds 4 after 1.5 s and 5, not
  // 7, after 3 s.
  return std::min(limit_.burst, b.tokens + seconds * limit_.perSecond);
}

void RateLimiter::prune(Clock::time_point now) {
  // A full bucket equals the one allow() creates for a new key, so dropping it changes no answer.
  std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second, now) >= limit_.burst; });
}

bool RateLimiter::allow(std::string_view key, Clock::time_point now) {
  if (limit_.perSecond <= 0.0) return true;
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(std::string(key));
  if (it == buckets_.end()) {
    if (buckets_.size() >= keysBeforePruning_) prune(now);
    it = buckets_.emplace(std::string(key), Bucket{limit_.burst, now}).first;
  }
  Bucket& b = it->second;
  b.tokens = refilled(b, now);
  b.at = now;
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace skirmish

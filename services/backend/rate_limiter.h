#pragma once
// Request rates per key (a session ticket, an address): a token bucket each, filled at
// `perSecond` up to `burst`. Buckets that have filled up again are forgotten once many
// keys are held, so a flood of made-up keys costs bounded memory.

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace skirmish {

struct RateLimit {
  double perSecond = 0.0;  // <= 0: no limit
  double burst = 1.0;      // requests allowed at once after a quiet spell
};

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RateLimiter(RateLimit limit, std::size_t keysBeforePruning = 100000)
      : limit_(limit), keysBeforePruning_(keysBeforePruning) {}

  // Takes one request's token; false when `key` has none left.
  bool allow(std::string_view key, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  double refilled(const Bucket& b, Clock::time_point now) const;
  void prune(Clock::time_point now);

  RateLimit limit_;
  std::size_t keysBeforePruning_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace skirmish

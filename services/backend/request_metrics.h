#pragma once
// What /metrics shows: requests, errors by code, and latency buckets by operation, in
// the plain text exposition format ("name{label="value"} number" a line). Counting is
// lock-free, so every worker records without waiting for another.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend/backend_error.h"

namespace skirmish {

class RequestMetrics {
 public:
  // Upper bounds of the latency buckets, in milliseconds (a last one takes the rest).
  static constexpr std::array<double, 12> kBucketMs{0.25, 0.5, 1, 2, 5, 10, 20, 50, 100, 250, 500, 1000};

  RequestMetrics();

  // One answered request; `operation` not of backendOperations() counts as "unknown".
  void record(std::string_view operation, std::optional<BackendErrorCode> error, std::chrono::nanoseconds took);
  std::string text() const;

 private:
  struct Latency {
    std::array<std::atomic<std::uint64_t>, kBucketMs.size() + 1> buckets{};
    std::atomic<std::uint64_t> count{0};
    std::atomic<std::uint64_t> sumMicros{0};
  };
  static constexpr std::size_t kCodes = static_cast<std::size_t>(BackendErrorCode::Unavailable) + 1;

  std::atomic<std::uint64_t> requests_{0};
  std::array<std::atomic<std::uint64_t>, kCodes> errors_{};
  std::unique_ptr<Latency[]> latency_;  // one per operation, then "unknown"
};

}  // namespace skirmish

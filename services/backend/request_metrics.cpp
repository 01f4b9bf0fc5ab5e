/*
 * Counts answered requests in atomic counters and renders them as text on demand. record() adds to
 * the total, to the error code's counter if there is one, and to one latency row; text() reads the
 * same arrays back. The rows follow backendOperations(), so both sides rely on that list keeping
 * its order and length. Nothing is locked, so a text made while a request is being recorded can
 * show one of its counters raised and another not yet.
 */
#include "services/backend/request_metrics.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/backend/json_dispatch.h"

namespace skirmish {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// An unlisted name gives the list's size as its index, which is the extra last row the constructor
// allocates.
std::size_t operationSlot(std::string_view operation) {
  const auto names = backendOperations();
  return static_cast<std::size_t>(std::find(names.begin(), names.end(), operation) - names.begin());
}

}  // namespace

RequestMetrics::RequestMetrics() : latency_(std::make_unique<Latency[]>(backendOperations().size() + 1)) {}

void RequestMetrics::record(std::string_view operation, std::optional<BackendErrorCode> error,
                            std::chrono::nanoseconds took) {
  requests_.fetch_add(1, kRelaxed);
  if (error) errors_[static_cast<std::size_t>(*error)].fetch_add(1, kRelaxed);
  Latency& l = latency_[operationSlot(operation)];
  const double ms = std::chrono::duration<double, std::milli>(took).count();
  // The first bound not below ms takes the request, so bounds are inclusive: 5 ms falls in bucket
  // 4, 5.1 ms in bucket 5 (up to 10), and 2000 ms in bucket 12, past the last bound.
  const auto bucket = std::lower_bound(kBucketMs.begin(), kBucketMs.end(), ms) - kBucketMs.begin();
  l.buckets[static_cast<std::size_t>(bucket)].fetch_add(1, kRelaxed);
  l.count.fetch_add(1, kRelaxed);
  l.sumMicros.fetch_add(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()),
                        kRelaxed);
}

std::string RequestMetrics::text() const {
  std::string out;
  auto line = [&out](std::string_view name, std::string_view labels, auto value) {
    if (labels.empty())
      out += fmt::format("{} {}\n", name, value);
    else
      out += fmt::format("{}{{{}}} {}\n", name, labels, value);
  };
  out += "# TYPE skirmish_backend_requests_total counter\n";
  line("skirmish_backend_requests_total", "", requests_.load(kRelaxed));
  out += "# TYPE skirmish_backend_errors_total counter\n";
  for (std::size_t c = 0; c < kCodes; ++c) {
    const auto name = errorCodeName(static_cast<BackendErrorCode>(c));
    line("skirmish_backend_errors_total", fmt::format("code=\"{}\"", name), errors_[c].load(kRelaxed));
  }
  out += "# TYPE skirmish_backend_request_duration_ms histogram\n";
  const auto names = backendOperations();
  for (std::size_t op = 0; op <= names.size(); ++op) {
    const std::string_view name = op < names.size() ? names[op] : std::string_view("unknown");
    const Latency& l = latency_[op];
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b <= kBucketMs.size(); ++b) {
      // Buckets are stored apart but shown as running sums, as the le label requires: stored
      // counts 3, 2, 1 are printed as 3, 5, 6.
      cumulative += l.buckets[b].load(kRelaxed);
      const std::string le = b < kBucketMs.size() ? fmt::format("{}", kBucketMs[b]) : "+Inf";
      line("skirmish_backend_request_duration_ms_bucket", fmt::format("operation=\"{}\",le=\"{}\"", name, le),
           cumulative);
    }
    line("skirmish_backend_request_duration_ms_count", fmt::format("operation=\"{}\"", name), l.count.load(kRelaxed));
    // Summed in whole microseconds and shown in milliseconds: 1500 becomes 1.5.
    line("skirmish_backend_request_duration_ms_sum", fmt::format("operation=\"{}\"", name),
         static_cast<double>(l.sumMicros.load(kRelaxed)) / 1000.0);
  }
  return out;
}

}  // namespace skirmish

#pragma once
// Where the backend's time comes from: server time, the server day of the daily reward,
// session expiry and the grant rate bounds. A server uses the real clock; the embedded
// client of a headless run hands in its world's virtual clock; tests move a manual one.

#include <chrono>

#include "platform/backend/protocol.h"

namespace skirmish {

class BackendClock {
 public:
  virtual ~BackendClock() = default;
  virtual BackendTime now() const = 0;
};

class SystemBackendClock final : public BackendClock {
 public:
  BackendTime now() const override { return std::chrono::system_clock::now(); }
};

// Moves only when told to.
class ManualBackendClock final : public BackendClock {
 public:
  explicit ManualBackendClock(BackendTime start) : now_(start) {}
  BackendTime now() const override { return now_; }
  void set(BackendTime t) { now_ = t; }
  template <class Rep, class Period>
  void advance(std::chrono::duration<Rep, Period> d) {
    now_ += std::chrono::duration_cast<BackendTime::duration>(d);
  }

 private:
  BackendTime now_;
};

// Days since 1970-01-01 in UTC: the server day of the daily reward.
inline std::int64_t serverDay(BackendTime t) {
  return std::chrono::floor<std::chrono::days>(t).time_since_epoch().count();
}

}  // namespace skirmish

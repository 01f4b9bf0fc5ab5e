/*
 * Measures real frame lengths on the steady clock, each from the previous call.
 */
#include "platform/engine/time.h"

#include <algorithm>

namespace skirmish {

double RealClock::frameSeconds(double nominal) {
  const auto now = std::chrono::steady_clock::now();
  const bool first = last_ == std::chrono::steady_clock::time_point{};
  const double elapsed = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  // A 2 s stall is returned as 0.25 s.
  return first ? nominal : std::clamp(elapsed, 0.0, kMaxFrameSeconds);
}

}  // namespace skirmish

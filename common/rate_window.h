#pragma once
// Lets at most `limit` events through in each window of `seconds`; a window opens with the
// first event after the previous one closed. For bounding what peers can make us do.

namespace skirmish {

class RateWindow {
 public:
  explicit RateWindow(int limit, double seconds = 1.0) : limit_(limit), seconds_(seconds) {}

  // Whether an event at time `now` (seconds, never decreasing) is let through.
  bool allow(double now) {
    if (opened_ < 0.0 || now - opened_ >= seconds_) {
      opened_ = now;
      count_ = 0;
    }
    if (count_ >= limit_) return false;
    ++count_;
    return true;
  }

 private:
  int limit_;
  double seconds_;
  double opened_ = -1.0;
  int count_ = 0;
};

}  // namespace skirmish

#pragma once
// The world's clocks. Headless worlds run on a virtual clock that advances with the
// frames (so a five-minute match takes a fraction of a second); a window uses the real one.

#include <chrono>
#include <cstdint>

namespace skirmish {

using UtcTime = std::chrono::system_clock::time_point;

struct Time {
  float deltaTime = 0.0f;                // scaled seconds of the current frame
  float unscaledDeltaTime = 0.0f;        // real seconds of the current frame
  float fixedDeltaTime = 0.02f;          // seconds of one physics step
  float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame is cut to this for physics
  float timeScale = 1.0f;
  double time = 0.0;          // scaled seconds since the world started
  double unscaledTime = 0.0;  // real seconds since the world started
  double fixedTime = 0.0;     // scaled time of the last physics step
  std::int64_t frameCount = 0;
  int targetFrameRate = 60;
  int qualityLevel = 2;
  bool inFixedStep = false;
};

// Where the UTC wall clock comes from.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual UtcTime now() const = 0;
  // Advanced by the world once per frame with the frame's unscaled seconds.
  virtual void advance(double seconds) { (void)seconds; }
  // The length of a frame stepped without one given (`World::step()`): the nominal
  // 1 / target rate on a virtual clock, the real time since the last such frame on a real one.
  virtual double frameSeconds(double nominal) { return nominal; }
};

// Starts at a given instant and moves only with the frames.
class VirtualClock final : public WallClock {
 public:
  explicit VirtualClock(UtcTime start) : now_(start) {}
  UtcTime now() const override { return now_; }
  void advance(double seconds) override {
    now_ += std::chrono::duration_cast<UtcTime::duration>(std::chrono::duration<double>(seconds));
  }
  void set(UtcTime t) { now_ = t; }

 private:
  UtcTime now_;
};

// The wall clock and frame lengths of a window: a frame lasts as long as it really took,
// at most `kMaxFrameSeconds` (a stall, a debugger) and the nominal length for the first one.
class RealClock final : public WallClock {
 public:
  static constexpr double kMaxFrameSeconds = 0.25;

  UtcTime now() const override { return std::chrono::system_clock::now(); }
  double frameSeconds(double nominal) override;

 private:
  std::chrono::steady_clock::time_point last_{};
};

// Seconds between two instants, as the match clock reads them.
inline double secondsBetween(UtcTime from, UtcTime to) { return std::chrono::duration<double>(to - from).count(); }

}  // namespace skirmish

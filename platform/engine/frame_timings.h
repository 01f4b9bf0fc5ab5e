#pragma once
// Wall time a world spends in each phase of its frame, summed since the last reset, with
// the systems' share of the deliver and animate phases. Benchmarks and `skirmish sim
// --timings` read it; it costs two clock reads per phase and per system, no allocation.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish {

class FrameTimings {
 public:
  using Clock = std::chrono::steady_clock;

  // In the frame's order.
  enum Phase { Deliver, Physics, Starts, Update, Routines, Animate, Late, Render, Destroys, kPhaseCount };
  static std::string_view phaseName(Phase phase);

  struct SystemShare {
    std::string name;
    Clock::duration deliver{};
    Clock::duration animate{};
  };

  // Systems are listed in the order the world steps them; posted callbacks come first.
  void addSystem(std::string_view name);
  void addPhase(Phase phase, Clock::duration spent) { phases_[phase] += spent; }
  void addDeliver(std::size_t system, Clock::duration spent) { systems_[system].deliver += spent; }
  void addAnimate(std::size_t system, Clock::duration spent) { systems_[system].animate += spent; }
  void endFrame() { ++frames_; }
  void reset();

  std::int64_t frames() const { return frames_; }
  Clock::duration total(Phase phase) const { return phases_[phase]; }
  const std::vector<SystemShare>& systems() const { return systems_; }
  // Microseconds per frame; 0 before the first frame.
  double perFrameUs(Phase phase) const { return perFrameUs(phases_[phase]); }
  double perFrameUs(Clock::duration spent) const;
  // The animate share of the systems of that name, per frame.
  double animateUs(std::string_view system) const;

  // Index of the posted callbacks' share of the deliver phase in `systems()`.
  static constexpr std::size_t kPosted = 0;

 private:
  std::array<Clock::duration, kPhaseCount> phases_{};
  std::vector<SystemShare> systems_{SystemShare{"posted", {}, {}}};
  std::int64_t frames_ = 0;
};

}  // namespace skirmish

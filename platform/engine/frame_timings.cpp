/*
 * Turns summed clock durations into averages per frame, dividing by the frames counted since the
 * last reset.
 */
#include "platform/engine/frame_timings.h"

namespace skirmish {

std::string_view FrameTimings::phaseName(Phase phase) {
  // Indexed by Phase, so the order must match the enum.
  static constexpr std::array<std::string_view, kPhaseCount> names = {
      "deliver", "physics", "starts", "update", "routines", "animate", "late", "render", "destroys"};
  return names[phase];
}

void FrameTimings::addSystem(std::string_view name) { systems_.push_back(SystemShare{std::string(name), {}, {}}); }

void FrameTimings::reset() {
  phases_.fill({});
  // Only the times are cleared; the entries stay, so system indices remain valid.
  for (SystemShare& s : systems_) s.deliver = s.animate = {};
  frames_ = 0;
}

double FrameTimings::perFrameUs(Clock::duration spent) const {
  if (frames_ == 0) return 0.0;
  // 3 ms over 2 frames gives 1500.
  return std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(frames_);
}

double FrameTimings::animateUs(std::string_view system) const {
  Clock::duration spent{};
  for (const SystemShare& s : systems_) {
    // Systems sharing a name are added together.
    if (s.name == system) spent += s.animate;
  }
  return perFrameUs(spent);
}

}  // namespace skirmish

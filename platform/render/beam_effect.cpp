/*
 * Runs a beam as a small state machine. switchOn and fadeOut change the phase, update advances
 * growth and opacity by the world's frame time, and lateUpdate then recomputes the line from the
 * result.
 */
#include "platform/render/beam_effect.h"

#include <algorithm>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace skirmish {

void BeamEffect::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("width", width_);
  config.get("growSeconds", growSeconds_);
  config.get("fadeDelay", fadeDelay_);
  config.get("fadeSeconds", fadeSeconds_);
  config.get("materials", materials_);
  // Written as a negated comparison so that NaN is refused too.
  if (!(width_ > 0.0f)) config.fail("width", "must be above 0");
  for (const auto& [key, value] : {std::pair{"growSeconds", growSeconds_}, std::pair{"fadeDelay", fadeDelay_},
                                   std::pair{"fadeSeconds", fadeSeconds_}}) {
    if (!(value >= 0.0f)) config.fail(key, "must be 0 or more seconds");
  }
}

void BeamEffect::switchOn() {
  // Only a beam that was off restarts its growth. With growSeconds at 0 it starts at full length,
  // which also avoids a division by zero in advance.
  if (phase_ == Phase::Off) growth_ = growSeconds_ > 0.0f ? 0.0f : 1.0f;
  phase_ = Phase::On;
  opacity_ = 1.0f;
  fadeClock_ = 0.0f;
}

void BeamEffect::setEndPoint(const Vec3& point) { endPoint_ = point; }

void BeamEffect::fadeOut() {
  if (phase_ != Phase::On) return;
  phase_ = Phase::FadeDelay;
  fadeClock_ = 0.0f;
}

void BeamEffect::redraw() {
  start_ = transform().position();
  end_ = start_ + growth_ * (endPoint_ - start_);
}

void BeamEffect::update() { advance(world().time().deltaTime); }

void BeamEffect::lateUpdate() {
  if (showing()) redraw();
}

void BeamEffect::advance(float dt) {
  if (phase_ == Phase::Off) return;
  growth_ = growSeconds_ > 0.0f ? std::min(1.0f, growth_ + dt / growSeconds_) : 1.0f;
  if (phase_ == Phase::FadeDelay) {
    fadeClock_ += dt;
    if (fadeClock_ < fadeDelay_) return;
    // With a delay of 0.2, a clock going from 0.19 to 0.22 leaves 0.02 seconds; over a fade of 0.3
    // the opacity drops to about 0.93 in this same frame.
    dt = fadeClock_ - fadeDelay_;  // the part of the frame past the delay already fades
    phase_ = Phase::Fading;
  }
  if (phase_ == Phase::Fading) {
    opacity_ = fadeSeconds_ > 0.0f ? opacity_ - dt / fadeSeconds_ : 0.0f;
    if (opacity_ <= 0.0f) {
      opacity_ = 0.0f;
      phase_ = Phase::Off;
    }
  }
}

}  // namespace skirmish

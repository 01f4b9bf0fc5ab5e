#pragma once
// The match clock, read on the world's wall clock so it keeps running while the app is in
// the background (headless, the wall clock is virtual and moves with the frames).

#include "heroes/match_hooks.h"
#include "platform/engine.h"

namespace skirmish {

class MatchClock : public ClockHooks {
 public:
  static MatchClock* instan(World& world) { return world.singleton<MatchClock>(); }
  void awake() override {
    world().claimSingleton(*this);
    world().claimSingleton<ClockHooks>(*this);
  }

  void StartCountTime() {
    epochStart = world().utcNow();
    started_ = true;
  }
  // Seconds since StartCountTime, whole and fractional; 0 before it.
  float GetTime() const override {
    return started_ ? static_cast<float>(secondsBetween(epochStart, world().utcNow())) : 0.0f;
  }
  bool started() const { return started_; }

  UtcTime epochStart{};

 private:
  bool started_ = false;
};

}  // namespace skirmish

#pragma once
// The ads service: interstitial ("video") and rewarded ("rewardedVideo") placements that
// are ready or not, are shown, and end finished, skipped or failed. This one is simulated
// (no ad network is reached): placements load, stay up and end after delays in unscaled
// time, because an interstitial stops game time (time scale 0) and a delay in scaled time
// would never end. Results are settings, so tests choose them.
//
//   auto& ads = world.addSystem(std::make_unique<AdsService>(world));
//   ads.addListener(adsManager);          // a Component that is also an AdsListener
//   ads.initialize(gameId, /*testMode=*/true);
//   ... later: if (ads.isReady(kRewardedPlacement)) ads.show(kRewardedPlacement);
//   ... a frame after the ad ends: adsManager.onAdsFinish("rewardedVideo", AdResult::Finished)
//
// Every listener call comes on the world's thread at the start of a frame (the systems'
// delivery), never inside a call to the service. Listeners are held by handle: one that
// is destroyed while an ad is up hears nothing, and the others still hear the result.

#include <concepts>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/world.h"

namespace skirmish {

inline constexpr std::string_view kInterstitialPlacement = "video";
inline constexpr std::string_view kRewardedPlacement = "rewardedVideo";

enum class AdResult { Failed, Skipped, Finished };
std::string_view adResultName(AdResult result);  // "Failed", "Skipped", "Finished"

// What the service tells. Only the finish is required; the game ignores the others.
class AdsListener {
 public:
  virtual ~AdsListener() = default;
  virtual void onAdsReady(std::string_view placement) { (void)placement; }
  virtual void onAdsError(std::string_view message) { (void)message; }
  virtual void onAdsStart(std::string_view placement) { (void)placement; }
  virtual void onAdsFinish(std::string_view placement, AdResult result) = 0;
};

struct AdsSettings {
  double loadSeconds = 1.0;              // unscaled s from initialise, or from an ad's end, to ready
  double showSeconds = 15.0;             // unscaled s an ad stays up
  bool fill = true;                      // the network has ads; test mode always has
  AdResult result = AdResult::Finished;  // how a shown ad ends...
  std::map<std::string, AdResult, std::less<>> resultByPlacement;  // ...unless set here
};

class AdsService final : public WorldSystem {
 public:
  std::string_view timingName() const override { return "ads"; }
  // Borrows the world, which owns this as a system.
  explicit AdsService(World& world, AdsSettings settings = {});

  // `listener` must be a Component that implements AdsListener.
  template <class T>
  requires std::derived_from<T, Component> && std::derived_from<T, AdsListener>
  void addListener(T& listener) { listeners_.emplace_back(static_cast<Component*>(&listener)); }
  void removeListener(const Component& listener);

  // Starts loading both placements. `gameId` is the ads service's id of the game (a
  // setting); in test mode placements always fill.
  void initialize(std::string gameId, bool testMode);
  bool initialized() const { return initialized_; }
  bool testMode() const { return testMode_; }
  const std::string& gameId() const { return gameId_; }

  // Loaded and not showing. False for unknown placements and before initialise.
  bool isReady(std::string_view placement) const;
  // Whether an ad is up.
  bool showing() const { return !showingPlacement_.empty(); }
  // Shows a ready placement: start now, finish after `showSeconds`. Showing what is not
  // ready (or while another ad is up) ends at once in an error and a Failed finish.
  void show(std::string_view placement);

  // Change freely, also while an ad is up (the result is read when it ends).
  AdsSettings& settings() { return settings_; }

  void deliver() override;

 private:
  struct Placement {
    std::string name;
    bool ready = false;
    double readyAt = 0.0;  // unscaled time when loading completes
  };
  struct Event {
    enum class Kind { Ready, Error, Start, Finish } kind;
    std::string text;  // placement, or the error message
    AdResult result = AdResult::Failed;
  };

  Placement* find(std::string_view placement);
  const Placement* find(std::string_view placement) const;
  double now() const;
  void refuse(std::string_view placement, std::string message);
  void tell(const Event& event);

  World& world_;
  AdsSettings settings_;
  std::vector<Ref<Component>> listeners_;
  std::vector<Placement> placements_;
  std::vector<Event> pending_;
  std::string gameId_;
  bool initialized_ = false;
  bool testMode_ = false;
  std::string showingPlacement_;
  double showEndsAt_ = 0.0;
};

}  // namespace skirmish

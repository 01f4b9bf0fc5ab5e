#pragma once
// The game's side of the ads service: rewarded videos that pay diamonds when watched to
// the end, and interstitials that hold game time (time scale 0) while they are up. One
// instance per world survives scene loads; a scene that brings its own replaces it.
//
// Settings: {"type": "AdsManager", "playStoreId": "...", "isTargetPlayeStore": true,
// "isTestAd": false}. The service starts only when `isTargetPlayeStore` is set, at the
// component's first frame (a disabled manager, as for ad mode 0, never starts it).

#include <string>
#include <string_view>

#include "platform/ads.h"
#include "platform/engine.h"

namespace skirmish {

class AdsManager final : public Component, public AdsListener {
 public:
  static AdsManager* instan(World& world) { return world.singleton<AdsManager>(); }

  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;
  void onDestroy() override;

  void InitializeAds();
  // Shows the interstitial when it is ready and stops game time until it ends.
  void PlayInterAd();
  // Shows the rewarded video when it is ready; false when none is (the home screen then
  // shows its limit panel).
  bool _PlayRewardedVideoAd();
  bool interstitialShowing() const { return interstitialShowing_; }

  void onAdsError(std::string_view message) override;
  void onAdsFinish(std::string_view placement, AdResult result) override;

  std::string playStoreId;
  std::string interAdId = std::string(kInterstitialPlacement);
  std::string rewardedAdId = std::string(kRewardedPlacement);
  bool isTargetPlayeStore = true;
  bool isTestAd = false;

 private:
  void resumeGameTime();

  bool interstitialShowing_ = false;
};

}  // namespace skirmish

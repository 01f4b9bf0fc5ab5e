/*
 * Connects the world's ads service to game time and diamond rewards. start() registers this
 * component as a listener; the play methods then ask the service to show a placement, and its
 * callbacks pay the reward or let time run again. interstitialShowing_ records that time is held,
 * so an error or destruction knows to release it.
 */
#include "frontend/ads_manager.h"

#include "frontend/run_state.h"

namespace skirmish {

void AdsManager::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("playStoreId", playStoreId);
  config.get("isTargetPlayeStore", isTargetPlayeStore);
  config.get("isTestAd", isTestAd);
}

void AdsManager::awake() {
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  gameObject().dontDestroyOnLoad();
}

void AdsManager::start() { InitializeAds(); }

void AdsManager::onDestroy() {
  // The service tells a destroyed listener nothing, so its interstitial's end would never
  // give game time back.
  if (interstitialShowing_) resumeGameTime();
  if (AdsService* ads = world().system<AdsService>()) ads->removeListener(*this);
}

void AdsManager::InitializeAds() {
  AdsService* ads = world().system<AdsService>();
  if (ads == nullptr) return world().log().warn("ads: this world has no ads service");
  // Listening doesn't depend on isTargetPlayeStore; that flag decides just whether this component
  // initializes the service.
  ads->addListener(*this);
  if (isTargetPlayeStore) ads->initialize(playStoreId, isTestAd);
}

void AdsManager::PlayInterAd() {
  AdsService* ads = world().system<AdsService>();
  if (ads == nullptr || !ads->isReady(interAdId)) return;
  ads->show(interAdId);
  interstitialShowing_ = true;
  world().setTimeScale(0.0f);
}

bool AdsManager::_PlayRewardedVideoAd() {
  AdsService* ads = world().system<AdsService>();
  if (ads == nullptr || !ads->isReady(rewardedAdId)) return false;
  ads->show(rewardedAdId);
  return true;
}

void AdsManager::onAdsError(std::string_view message) {
  world().log().warn("ads: {}", message);
  // The message carries no placement, so any error reported while an interstitial is up ends the
  // hold on game time.
  if (interstitialShowing_) resumeGameTime();
}

void AdsManager::onAdsFinish(std::string_view placement, AdResult result) {
  if (result == AdResult::Finished && placement == rewardedAdId) {
    if (RunState* gm = RunState::instan(world())) gm->AddDiamondReward();
    return;
  }
  // The result doesn't matter here: a skipped interstitial must free game time just as a finished
  // one does.
  if (placement == interAdId) resumeGameTime();
}

void AdsManager::resumeGameTime() {
  interstitialShowing_ = false;
  world().setTimeScale(1.0f);
}

}  // namespace skirmish

/*
 * Plays ads through the manager and checks what they leave behind: diamonds for a finished
 * rewarded video, and game time that stops for an interstitial and comes back afterwards. The
 * world runs on a virtual clock, on which an ad loads in 0.1 s and shows for 0.5 s. The helpers
 * step that clock past both before results are read. The last test covers the ad modes alone,
 * without a world.
 */
#include "frontend/ads_manager.h"

#include <gtest/gtest.h>

#include "tests/frontend/frontend_fixture.h"

namespace skirmish::test {
namespace {

class AdsManagerTest : public FrontendTest {
 protected:
  AdsManager& makeManager() {
    auto& manager = world->createObject("AdsManager").addComponent<AdsManager>();
    world->runFor(0.5);  // started and loaded
    return manager;
  }
  void watch(AdsManager& manager, AdResult result) {
    // The service ends the ad with the outcome set here; the 1.0 s run below outlasts the 0.5 s an
    // ad shows, so the ad is over on return.
    ads.settings().result = result;
    ASSERT_TRUE(manager._PlayRewardedVideoAd());
    world->runFor(1.0);
  }

  // Declared before world because the recorders inside it keep a reference to notices, which must
  // be built first and destroyed last.
  EconomyNotices notices;
  std::unique_ptr<World> world =
      signedInWorld(testStart(), notices, AdsSettings{.loadSeconds = 0.1, .showSeconds = 0.5});
  AdsService& ads = *world->system<AdsService>();
  RunState& state = gm(*world);
};

TEST_F(AdsManagerTest, OnlyARewardedVideoWatchedToTheEndPaysAndOnceWithinTwoSeconds) {
  AdsManager& manager = makeManager();
  watch(manager, AdResult::Skipped);
  watch(manager, AdResult::Failed);
  EXPECT_EQ(state.user.diamond, 0);

  // Both reports arrive with no time between them, so the second falls inside the guard and the
  // balance is 5, not 10. The failed video just before did not start the guard, or the first
  // report would be dropped too.
  manager.onAdsFinish(kRewardedPlacement, AdResult::Finished);
  manager.onAdsFinish(kRewardedPlacement, AdResult::Finished);
  world->runFor(1.0);
  EXPECT_EQ(state.user.diamond, 5);
  EXPECT_EQ(notices.completions, (std::vector<std::string>{"Receive 5 diamonds / 1"}));
  EXPECT_EQ(player(kProject, state.user.userID).balances.at("DM"), 5);
}

TEST_F(AdsManagerTest, GameTimeComesBackWheneverAnInterstitialEnds) {
  struct Case {
    const char* name;
    std::function<void(AdsManager&)> end;
  };
  const Case cases[] = {
      {"finished", [&](AdsManager&) { world->runFor(1.0); }},
      {"skipped",
       [&](AdsManager&) {
         ads.settings().result = AdResult::Skipped;
         world->runFor(1.0);
       }},
      {"an error",
       [&](AdsManager&) {
         ads.show(kRewardedPlacement);
         world->step();
       }},  // refused: one ad at a time
      {"the manager destroyed",
       [&](AdsManager& m) {
         world->destroy(m.gameObject());
         world->step();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ads.settings().result = AdResult::Finished;
    AdsManager& manager = makeManager();
    manager.PlayInterAd();
    EXPECT_EQ(world->time().timeScale, 0.0f);
    EXPECT_TRUE(manager.interstitialShowing());
    c.end(manager);
    EXPECT_EQ(world->time().timeScale, 1.0f);
    world->runFor(1.0);  // whatever was still showing ends
  }
}

TEST_F(AdsManagerTest, AManagerThatIsNotForTheStoreDoesNotStartTheService) {
  auto& manager = world->createObject("AdsManager").addComponent<AdsManager>();
  // Cleared before the world runs, so the flag is already down when the manager starts.
  manager.isTargetPlayeStore = false;
  world->runFor(0.5);
  EXPECT_FALSE(ads.initialized());
  EXPECT_FALSE(manager._PlayRewardedVideoAd());
}

TEST(AdMode, SaysWhichAdsPlay) {
  struct Case {
    int mode;
    bool videoButton;
    bool interstitials;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, false}, Case{3, false, true}}) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(RunState::showsVideoButton(c.mode), c.videoButton);
    EXPECT_EQ(RunState::playsInterstitials(c.mode), c.interstitials);
  }
}

}  // namespace
}  // namespace skirmish::test

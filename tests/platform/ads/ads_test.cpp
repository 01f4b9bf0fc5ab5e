#include "platform/ads.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

// Writes what it hears into a list the test owns, so that it can be read after the
// listener is gone.
struct AdsRecorder final : Component, AdsListener {
  explicit AdsRecorder(std::vector<std::string>& sink) : heard(sink) {}
  std::vector<std::string>& heard;
  void onAdsReady(std::string_view p) override { heard.push_back("ready " + std::string(p)); }
  void onAdsError(std::string_view m) override { heard.push_back("error " + std::string(m)); }
  void onAdsStart(std::string_view p) override { heard.push_back("start " + std::string(p)); }
  void onAdsFinish(std::string_view p, AdResult r) override {
    heard.push_back("finish " + std::string(p) + " " + std::string(adResultName(r)));
  }
  std::vector<std::string> take() { return std::exchange(heard, {}); }
};

class AdsTest : public ::testing::Test {
 protected:
  AdsRecorder& recorder(const char* name, std::vector<std::string>& sink) {
    return world.createObject(name).addComponent<AdsRecorder>(sink);
  }
  // Steps 0.1 s frames of real time until `seconds` have passed.
  void wait(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.1) world.step(0.1f);
  }

  std::vector<std::string> managerHeard;
  std::vector<std::string> homeHeard;
  World world;
  AdsService& ads =
      world.addSystem(std::make_unique<AdsService>(world, AdsSettings{.loadSeconds = 1.0, .showSeconds = 5.0}));
  AdsRecorder& manager = recorder("AdsManager", managerHeard);
};

TEST_F(AdsTest, AnInterstitialEndsOnRealTimeWhileGameTimeIsStopped) {
  ads.addListener(manager);
  ads.initialize("game-1", false);
  EXPECT_FALSE(ads.isReady(kInterstitialPlacement));
  wait(1.0);
  EXPECT_TRUE(ads.isReady(kInterstitialPlacement));
  EXPECT_EQ(manager.take(), (std::vector<std::string>{"ready video", "ready rewardedVideo"}));

  ads.show(kInterstitialPlacement);
  world.setTimeScale(0.0f);  // as the game does for an interstitial
  const double gameTime = world.time().time;
  EXPECT_TRUE(manager.take().empty());            // nothing inside the call
  EXPECT_FALSE(ads.isReady(kRewardedPlacement));  // one ad at a time
  wait(4.9);
  EXPECT_EQ(manager.take(), (std::vector<std::string>{"start video"}));
  wait(0.2);
  EXPECT_EQ(manager.take(), (std::vector<std::string>{"finish video Finished"}));
  EXPECT_EQ(world.time().time, gameTime);     // game time stood still...
  EXPECT_GT(world.time().unscaledTime, 6.0);  // ...while real time ran

  // The placement loads again after its end.
  wait(1.0);
  EXPECT_TRUE(ads.isReady(kInterstitialPlacement));
}

TEST_F(AdsTest, ResultsFillAndTestModeAreSettings) {
  ads.addListener(manager);
  ads.settings().fill = false;
  ads.settings().resultByPlacement[std::string(kRewardedPlacement)] = AdResult::Skipped;
  ads.initialize("game-1", false);
  wait(3.0);
  EXPECT_FALSE(ads.isReady(kRewardedPlacement));  // no fill

  ads.initialize("game-1", true);  // test ads always fill
  world.step(0.1f);
  ASSERT_TRUE(ads.isReady(kRewardedPlacement));
  manager.take();
  ads.show(kRewardedPlacement);
  wait(5.1);
  EXPECT_EQ(manager.take(), (std::vector<std::string>{"start rewardedVideo", "finish rewardedVideo Skipped"}));
}

TEST_F(AdsTest, ShowingWhatIsNotReadyFailsOnTheNextFrame) {
  ads.addListener(manager);
  ads.show(kRewardedPlacement);
  world.step(0.1f);
  EXPECT_EQ(manager.take(), (std::vector<std::string>{"error ads are not initialised", "finish rewardedVideo Failed"}));

  ads.initialize("game-1", false);
  ads.show("banner");
  ads.show(kRewardedPlacement);
  world.step(0.1f);
  const auto heard = manager.take();
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[1], "finish banner Failed");
  EXPECT_EQ(heard[3], "finish rewardedVideo Failed");

  ads.removeListener(manager);
  ads.show("banner");
  world.step(0.1f);
  EXPECT_TRUE(managerHeard.empty());
}

// A scene change destroys a listener while the ad is up; the other still hears the end.
TEST_F(AdsTest, AListenerThatGoesWhileAnAdIsUpHearsNothing) {
  AdsRecorder& leaving = recorder("HomeScreen", homeHeard);
  ads.addListener(leaving);
  ads.addListener(manager);
  ads.initialize("game-1", false);
  wait(1.0);
  ads.show(kRewardedPlacement);
  world.step(0.1f);
  world.destroy(leaving.gameObject());
  world.step(0.1f);
  manager.take();
  wait(5.0);
  EXPECT_EQ(managerHeard, (std::vector<std::string>{"finish rewardedVideo Finished"}));
  EXPECT_EQ(homeHeard.back(), "start rewardedVideo");
}

}  // namespace
}  // namespace skirmish

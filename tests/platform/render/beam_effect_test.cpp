/*
 * Drives a beam and a camera through a bare World, without assets or a window. Each beam test
 * switches the beam on or off, lets the world step at a fixed frame, then reads growth, opacity
 * and phase. The order matters: the effect moves only as the world steps, while switchOn() takes
 * effect at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/render.h"

namespace skirmish {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A beam 0.15 s to grow, fading 0.2 s after it is asked to, over 0.3 s.
struct BeamWorld {
  BeamWorld() {
    GameObject& origin = world.createObject("BeamOrigin");
    beam = &origin.addComponent<BeamEffect>();
    world.step(kFrame);
  }
  void run(double seconds) {
    // The small margin keeps rounding from adding a frame: 0.05 s is exactly 3 steps.
    for (double t = 0.0; t < seconds - 1e-6; t += kFrame) world.step(kFrame);
  }
  World world;
  BeamEffect* beam = nullptr;
};

TEST(BeamEffect, GrowsFromItsOriginThenFollowsItsEndPoint) {
  BeamWorld w;
  w.beam->setEndPoint(Vec3(0.0f, 0.0f, 10.0f));
  w.beam->switchOn();
  w.run(0.05);
  EXPECT_GT(w.beam->growth(), 0.0f);
  EXPECT_LT(w.beam->growth(), 1.0f) << "a fresh beam is still growing";
  EXPECT_LT(w.beam->end().z, 10.0f);
  w.run(0.2);
  EXPECT_FLOAT_EQ(w.beam->growth(), 1.0f);
  EXPECT_FLOAT_EQ(w.beam->end().z, 10.0f);

  // The origin and the end point move; the drawn line follows both.
  w.beam->transform().setPosition(Vec3(1.0f, 2.0f, 0.0f));
  w.beam->setEndPoint(Vec3(5.0f, 2.0f, 3.0f));
  w.run(kFrame);
  EXPECT_EQ(w.beam->start(), Vec3(1.0f, 2.0f, 0.0f));
  EXPECT_EQ(w.beam->end(), Vec3(5.0f, 2.0f, 3.0f));
  EXPECT_FLOAT_EQ(w.beam->opacity(), 1.0f);
}

TEST(BeamEffect, FadesOutAfterItsDelayAndASwitchOnCancelsTheFade) {
  BeamWorld w;
  w.beam->switchOn();
  w.run(0.3);
  w.beam->fadeOut();
  // 0.15 s is inside the 0.2 s delay. Another 0.2 s makes 0.35, halfway through the 0.3 s fade.
  w.run(0.15);
  EXPECT_EQ(w.beam->phase(), BeamEffect::Phase::FadeDelay);
  EXPECT_FLOAT_EQ(w.beam->opacity(), 1.0f) << "fully drawn until the delay is over";
  w.run(0.2);
  EXPECT_EQ(w.beam->phase(), BeamEffect::Phase::Fading);
  EXPECT_GT(w.beam->opacity(), 0.0f);
  EXPECT_LT(w.beam->opacity(), 1.0f);

  // Fire again mid-fade: full at once, at the length it had.
  w.beam->switchOn();
  EXPECT_EQ(w.beam->phase(), BeamEffect::Phase::On);
  EXPECT_FLOAT_EQ(w.beam->opacity(), 1.0f);
  EXPECT_FLOAT_EQ(w.beam->growth(), 1.0f);

  w.beam->fadeOut();
  w.run(0.3);
  w.beam->fadeOut();  // a second request keeps the first timer
  // 0.55 s after the first request is past 0.2 + 0.3 = 0.5. A timer restarted by the second would
  // still be fading.
  w.run(0.25);
  EXPECT_FALSE(w.beam->showing());
  EXPECT_FLOAT_EQ(w.beam->opacity(), 0.0f);

  w.beam->fadeOut();
  EXPECT_FALSE(w.beam->showing()) << "an off beam does not fade in";
  w.beam->switchOn();
  EXPECT_FLOAT_EQ(w.beam->growth(), 0.0f) << "from off it grows again";
}

TEST(Camera, FieldOfViewStaysWithinItsRange) {
  World world;
  Camera& cam = world.createObject("Cam").addComponent<Camera>();
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 60.0f);
  cam.setFieldOfView(12.0f);
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 12.0f);
  cam.setFieldOfView(0.0f);
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 1.0f);
  cam.setFieldOfView(500.0f);
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 179.0f);
  // NaN fails every ordered comparison; the camera must still hold a usable number, here 179 as
  // before.
  cam.setFieldOfView(std::nanf(""));
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 179.0f);
}

}  // namespace
}  // namespace skirmish

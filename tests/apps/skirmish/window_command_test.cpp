// The client in a window: a screenshot of the team-fight arena from above, and a local
// hero played through SDL events (keys, mouse look, the on-screen fire button by mouse).

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "apps/skirmish/client_display.h"
#include "apps/skirmish/sim_command.h"
#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/fire_button_controller.h"
#include "heroes/hero_controller.h"
#include "platform/render/materials.h"
#include "platform/window/screen_layout.h"
#include "tests/match/match_fixture.h"
#include "tests/platform/window/window_fixture.h"

namespace skirmish {
namespace {

bool redTeam(const Vec4& c) { return c.r > 0.4f && c.r > 1.6f * std::max(c.g, c.b); }
bool blueTeam(const Vec4& c) { return c.b > 0.4f && c.b > 1.6f * c.r && c.b > 1.5f * c.g; }

TEST(Screenshot, ShowsTheArenaBothTeamsAndTheHudFromAbove) {
  const auto file = std::filesystem::temp_directory_path() / ("skirmish-arena-" + std::to_string(::getpid()) + ".png");
  DisplaySession display;
  display.options.screenshot = file;
  display.options.after = 35.0;
  display.options.camera = "top";
  SimOptions o;
  o.mode = 0;
  std::ostringstream out;
  std::ostringstream err;
  const int status = display.run(
      [&](ClientDisplay* shown) {
        o.display = shown;
        return runSim(o, out, err);
      },
      err);
  ASSERT_EQ(status, 0) << err.str();
  const test::Picture frame = test::readPng(file);
  std::filesystem::remove(file);
  ASSERT_EQ(frame.width, 1280);
  ASSERT_EQ(frame.height, 720);

  // Between the HUD's top and bottom rows, the arena with the heroes seen from above.
  int red = 0;
  int blue = 0;
  for (int y = 150; y < 610; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const Vec4 c = frame.at(x, y);
      red += redTeam(c) ? 1 : 0;
      blue += blueTeam(c) ? 1 : 0;
    }
  }
  EXPECT_GE(red, 20);
  EXPECT_GE(blue, 20);

  // The clock's plate, top centre (220 x 64 units, 48 below the top): none of it is sky.
  const Vec3 sky = MaterialColours::load(Assets(Assets::defaultRoot())).value().background();
  int sky_pixels = 0;
  for (int y = 14; y < 50; ++y) {
    for (int x = 570; x < 710; ++x) sky_pixels += glm::length(Vec3(frame.at(x, y)) - sky) < 0.03f ? 1 : 0;
  }
  EXPECT_EQ(sky_pixels, 0);
}

// One offline match shown in a small window on the virtual clock, driven through SDL's queue.
class PlayedInAWindow : public ::testing::Test {
 protected:
  PlayedInAWindow() {
    auto opened = ClientDisplay::open({.width = 640, .height = 360});
    EXPECT_TRUE(opened.ok()) << opened.error();
    if (!opened.ok()) return;
    display = std::move(opened.value());
    world = makeOfflineWorld(WorldOptions{.name = "windowed"}, {.display = display.get()});
    test::prepareMatch(*world, {1}, 0, 300);
    EXPECT_TRUE(world->loadSceneNow(arenaSceneIndex(GameMode::TeamFight)).ok());
  }
  ~PlayedInAWindow() override { world.reset(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step();
  }

  std::unique_ptr<ClientDisplay> display;
  std::unique_ptr<World> world;
};

TEST_F(PlayedInAWindow, KeysAndTheMouseMoveTurnAndFireTheLocalHero) {
  ASSERT_NE(world, nullptr);
  ArenaManager& arena = test::arena(*world);
  ASSERT_TRUE(world->runUntil([&] { return arena.battleStartedAt() >= 0.0; }, 40.0));
  frames(10);
  Character& hero = *arena.playerCharacter;
  auto& movement = *hero.gameObject().getComponent<CharacterMovement>();
  const Vec3 start = hero.transform().position();
  const Vec3 ahead = hero.transform().forward();

  test::pushKey(SDLK_w, true);
  frames(30);
  test::pushKey(SDLK_w, false);
  frames(2);
  EXPECT_GT(glm::dot(hero.transform().position() - start, ahead), 1.0f) << "W walks forward";

  // A click beside the HUD's widgets takes the mouse for looking; moving it turns.
  const float yaw = movement.yaw();
  test::pushButton(320, 200, true);
  test::pushButton(320, 200, false);
  frames(2);
  test::pushMotion(320, 200, 80, 0);
  frames(2);
  EXPECT_NE(movement.yaw(), yaw) << "the mouse turns the hero";
  test::pushKey(SDLK_ESCAPE, true);  // lets go of the mouse (and opens the quit dialog)
  test::pushKey(SDLK_ESCAPE, false);
  frames(1);
  test::pushKey(SDLK_ESCAPE, true);  // closes the dialog again
  test::pushKey(SDLK_ESCAPE, false);
  frames(1);
  ASSERT_FALSE(arena.confirmQuitGamePanel->activeSelf());

  // On a touch device the mouse works the on-screen fire button where it is drawn.
  world->input().setMobile(true);
  GameObject& button = world->createObject("FireButton", &world->find("Canvas")->transform());
  button.transform().setLocalPosition(Vec3(-80.0f, 260.0f, 0.0f));
  auto& rect = button.addComponent<ui::RectTransform>();
  rect.setSize(220, 220);
  rect.setPivot({1, 0});
  rect.setAnchor(ui::anchorNamed("bottomRight"));
  button.addComponent<ui::DragArea>();
  button.addComponent<FireButtonController>();
  frames(1);
  const PixelRect place = pixelRect(rect, screenLayout({640, 360}));
  const Vec2 centre = (place.min + place.max) * 0.5f;
  HeroController& arms = *hero.characterController;
  const int bullets = arms.clipBullets();
  test::pushButton(static_cast<int>(centre.x), static_cast<int>(centre.y), true);
  frames(20);
  EXPECT_TRUE(arms.shooting());
  EXPECT_LT(arms.clipBullets(), bullets) << "holding the fire button shoots";
  test::pushButton(static_cast<int>(centre.x), static_cast<int>(centre.y), false);
  frames(2);
  EXPECT_FALSE(arms.shooting());
}

}  // namespace
}  // namespace skirmish

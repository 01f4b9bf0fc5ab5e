// The window: a frame drawn through the active camera with its widgets, events fed into the
// input in widget units, the mouse captured for looking, and widgets placed by anchor.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/window/screen_layout.h"
#include "platform/window/window_systems.h"
#include "tests/platform/engine/engine_fixture.h"
#include "tests/platform/window/window_fixture.h"

namespace skirmish {
namespace {

// What the input held during the last frame's update calls.
class InputProbe : public Component {
 public:
  void update() override {
    const InputState& in = world().input();
    look += in.look();
    if (in.keyDown("Mouse0")) ++fires;
    pointerDowns +=
        static_cast<int>(std::count_if(in.pointerEvents().begin(), in.pointerEvents().end(),
                                       [](const PointerEvent& e) { return e.phase == PointerPhase::Down; }));
  }
  Vec2 look{0.0f};
  int fires = 0;
  int pointerDowns = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 180;

  WindowTest() {
    auto registry = std::make_shared<ComponentRegistry>();
    registerRenderComponents(*registry);
    registerPhysicsComponents(*registry);
    ui::registerUiComponents(*registry);
    registry->add<InputProbe>("InputProbe");
    WorldOptions o;
    o.assets = std::make_shared<const Assets>(assets.root());
    o.registry = registry;
    world = std::make_unique<World>(std::move(o));
    window = test::openTestWindow(kWidth, kHeight);
  }
  // The window's systems around the widgets' and cameras', as a client adds them.
  void addSystems(RendererSettings settings) {
    ASSERT_NE(window, nullptr);
    addWindowInput(*world, *window, report);
    ui::addUi(*world);
    addCameraOrder(*world);
    auto colours = MaterialColours::fromJson(Json::parse(R"({"background": [0.2, 0.2, 0.2], "colliderLayers": [9],
        "materials": {"Walls": [0, 1, 0, 1], "Cover": [1, 0, 0, 1]}})"));
    ASSERT_TRUE(colours.ok());
    addWindowRenderer(*world, *window, std::move(colours.value()), std::move(settings), report);
  }
  void load(const std::string& objects) {
    assets.write("scenes/build.json", R"(["S"])");
    assets.write("scenes/S.json", R"({"name": "S", "objects": )" + objects + "}");
    const Status s = world->loadSceneNow(0);
    ASSERT_TRUE(s.ok()) << s.error();
  }
  std::filesystem::path frameFile() const { return assets.root() / "frame.png"; }

  test::TempAssets assets;
  std::unique_ptr<World> world;
  std::unique_ptr<GameWindow> window;
  WindowReport report;
};

bool near(const Vec4& a, const Vec4& b, float tolerance = 0.02f) {
  return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec4(tolerance)));
}

TEST_F(WindowTest, DrawsTheActiveCamerasViewAndTheWidgetsOverIt) {
  addSystems({.screenshot = Screenshot{.file = frameFile()}});
  // A camera 6 units before a green block, a red one to its right (+x); a magenta square
  // in the top right corner.
  load(R"([{"name": "Eye", "position": [0, 1, -6], "components": [{"type": "Camera"}]},
            {"name": "Walls", "children": [{"name": "Block", "layer": 9, "position": [0, 1, 0],
              "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}]},
            {"name": "Cover", "children": [{"name": "Crate", "layer": 9, "position": [3.2, 1, 0],
              "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}]},
            {"name": "Corner", "position": [0, 0, 0], "components": [
              {"type": "RectTransform", "width": 180, "height": 180, "anchor": "topRight", "pivot": [1, 1]},
              {"type": "Image", "colour": [1, 0, 1, 1]}]}])");
  world->step(1.0 / 60.0);
  ASSERT_TRUE(report.screenshotDone);
  ASSERT_TRUE(report.screenshotResult.ok()) << report.screenshotResult.error();
  EXPECT_EQ(report.glErrors, "");
  const test::Picture frame = test::readPng(frameFile());
  ASSERT_EQ(frame.width, kWidth);
  ASSERT_EQ(frame.height, kHeight);
  const Vec4 centre = frame.at(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.g, 0.3f) << "the lit block";
  EXPECT_LT(centre.r, 0.1f);
  const Vec4 right = frame.at(kWidth / 2 + 75, kHeight / 2);
  EXPECT_GT(right.r, 0.3f) << "+x is on the right of a view along +z";
  EXPECT_LT(right.g, 0.1f);
  EXPECT_TRUE(near(frame.at(2, kHeight - 3), Vec4(0.2f, 0.2f, 0.2f, 1.0f))) << "the background";
  // 180 units of a 1080 high screen are 30 pixels of a 180 high window.
  EXPECT_TRUE(near(frame.at(kWidth - 15, 15), Vec4(1, 0, 1, 1))) << "the widget";
  EXPECT_FALSE(near(frame.at(kWidth - 35, 35), Vec4(1, 0, 1, 1))) << "only its own place";
}

// A bar over a hero faces the view wherever it is, and shows only where no wall hides it.
TEST_F(WindowTest, WorldSpaceWidgetsFollowTheViewAndHideBehindWalls) {
  addPhysics(*world);
  addSystems({.screenshot = Screenshot{.file = frameFile(), .afterSeconds = 0.1}});
  load(R"([{"name": "Eye", "position": [0, 1, -6], "components": [{"type": "Camera"}]},
            {"name": "Walls", "children": [{"name": "Block", "layer": 9, "position": [0, 1, 0],
              "components": [{"type": "BoxCollider", "size": [2, 2, 0.5]}]}]},
            {"name": "Before", "position": [2.5, 1, -2], "components": [
              {"type": "RectTransform", "width": 1, "height": 0.6, "worldSpace": true},
              {"type": "Image", "colour": [1, 1, 0, 1]}]},
            {"name": "Behind", "position": [0, 1, 3], "components": [
              {"type": "RectTransform", "width": 1, "height": 0.6, "worldSpace": true},
              {"type": "Image", "colour": [1, 1, 0, 1]}]}])");
  world->runFor(0.1);  // the walls take part in queries from the first physics step
  ASSERT_TRUE(report.screenshotDone);
  const test::Picture frame = test::readPng(frameFile());
  ASSERT_EQ(frame.width, kWidth);
  const Vec2 before = View(cameraView(*world->find("Eye")->getComponent<Camera>(), float(kWidth) / kHeight))
                          .toScreen(Vec3(2.5f, 1, -2), Vec2(kWidth, kHeight));
  EXPECT_TRUE(near(frame.at(int(before.x), int(before.y)), Vec4(1, 1, 0, 1))) << "the bar before the wall";
  int yellow = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth / 2 + 20; ++x) yellow += near(frame.at(x, y), Vec4(1, 1, 0, 1)) ? 1 : 0;
  }
  EXPECT_EQ(yellow, 0) << "the bar behind the wall is not drawn over it";
}

TEST_F(WindowTest, WithoutACameraDrawsTheBackground) {
  addSystems({.screenshot = Screenshot{.file = frameFile()}});
  load(R"([{"name": "Walls", "children": [{"name": "Block", "layer": 9,
              "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}]}])");
  world->step(1.0 / 60.0);
  ASSERT_TRUE(report.screenshotDone);
  EXPECT_EQ(report.glErrors, "");
  const test::Picture frame = test::readPng(frameFile());
  ASSERT_EQ(frame.width, kWidth);
  EXPECT_TRUE(near(frame.at(kWidth / 2, kHeight / 2), Vec4(0.2f, 0.2f, 0.2f, 1.0f)));
}

// Keys and the pointer come from SDL's queue; the pointer in widget units, so a click lands
// on the widget drawn under it. A click on no widget captures the mouse for looking, and
// its motion and buttons then turn and fire instead; Escape lets go.
TEST_F(WindowTest, EventsReachTheInputAndTheMouseLooksWhileCaptured) {
  addSystems({});
  load(R"([{"name": "Probe", "components": [{"type": "InputProbe"}]},
            {"name": "Button", "components": [{"type": "RectTransform", "width": 200, "height": 100, "anchor": "centre"},
                                              {"type": "Button"}]}])");
  auto& probe = *world->find("Probe")->getComponent<InputProbe>();
  int clicks = 0;
  world->find("Button")->getComponent<ui::Button>()->onClick.addListener([&] { ++clicks; });
  const InputState& input = world->input();

  test::pushKey(SDLK_w, true);
  test::pushKey(SDLK_d, true);
  world->step(1.0 / 60.0);
  EXPECT_TRUE(input.key("W"));
  EXPECT_EQ(input.axis("Vertical"), 1.0f);
  EXPECT_EQ(input.axis("Horizontal"), 1.0f);
  test::pushKey(SDLK_w, false);
  world->step(1.0 / 60.0);
  EXPECT_FALSE(input.key("W"));
  EXPECT_EQ(input.axis("Vertical"), 0.0f);

  // The button sits at the window's centre: (160, 90) is (960, 540) on the reference screen.
  test::pushButton(kWidth / 2, kHeight / 2, true);
  test::pushButton(kWidth / 2, kHeight / 2, false);
  world->step(1.0 / 60.0);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(window->mouseLook());

  test::pushButton(10, 10, true);
  test::pushButton(10, 10, false);
  world->step(1.0 / 60.0);
  EXPECT_TRUE(window->mouseLook()) << "a click beside every widget captures the mouse";
  const int downsBefore = probe.pointerDowns;
  test::pushMotion(200, 100, 30, -12);
  test::pushButton(kWidth / 2, kHeight / 2, true);
  world->step(1.0 / 60.0);
  EXPECT_EQ(probe.look, Vec2(30.0f, -12.0f));
  EXPECT_EQ(probe.fires, 1);
  EXPECT_EQ(probe.pointerDowns, downsBefore) << "a captured mouse works no widget";
  EXPECT_EQ(clicks, 1);
  test::pushButton(kWidth / 2, kHeight / 2, false);
  test::pushKey(SDLK_ESCAPE, true);
  world->step(1.0 / 60.0);
  EXPECT_FALSE(window->mouseLook());

  // On a touch device the mouse stays the finger.
  world->input().setMobile(true);
  test::pushButton(10, 10, true);
  test::pushButton(10, 10, false);
  world->step(1.0 / 60.0);
  EXPECT_FALSE(window->mouseLook());
}

TEST_F(WindowTest, ClosingTheWindowIsReported) {
  addSystems({});
  load("[]");
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  world->step(1.0 / 60.0);
  EXPECT_TRUE(report.closed);
}

// A widget 100 x 50 with its pivot at its anchor, 10 units in from the edges it is
// anchored to, lands in the same place of the reference screen on any window of its
// shape, and keeps its edge on a narrower one.
TEST(ScreenLayoutTest, AWidgetAtEachAnchorLandsWhereTheReferenceScreenSays) {
  struct Case {
    const char* anchor;
    Vec2 pivot;
    Vec2 offset;
    Vec2 window;
    PixelRect expected;  // top left, bottom right
  };
  const float third = 1.0f / 3.0f;
  const Case cases[] = {
      {"bottomLeft", {0, 0}, {10, 10}, {1920, 1080}, {{10, 1020}, {110, 1070}}},
      {"bottomLeft", {0, 0}, {10, 10}, {1280, 720}, {{6 + 2 * third, 680}, {73 + third, 713 + third}}},
      {"top", {0.5f, 1}, {0, -10}, {1920, 1080}, {{910, 10}, {1010, 60}}},
      {"top", {0.5f, 1}, {0, -10}, {1280, 720}, {{606 + 2 * third, 6 + 2 * third}, {673 + third, 40}}},
      {"right", {1, 0.5f}, {-10, 0}, {1920, 1080}, {{1810, 515}, {1910, 565}}},
      {"right", {1, 0.5f}, {-10, 0}, {1280, 720}, {{1206 + 2 * third, 343 + third}, {1273 + third, 376 + 2 * third}}},
      {"centre", {0.5f, 0.5f}, {0, 0}, {1920, 1080}, {{910, 515}, {1010, 565}}},
      {"centre", {0.5f, 0.5f}, {0, 0}, {1280, 720}, {{606 + 2 * third, 343 + third}, {673 + third, 376 + 2 * third}}},
      {"topRight", {1, 1}, {-10, -10}, {1920, 1080}, {{1810, 10}, {1910, 60}}},
      {"topRight", {1, 1}, {-10, -10}, {1280, 720}, {{1206 + 2 * third, 6 + 2 * third}, {1273 + third, 40}}},
      {"topRight", {1, 1}, {-10, -10}, {1440, 1080}, {{1330, 10}, {1430, 60}}},  // 4:3
  };
  for (const Case& c : cases) {
    World world;
    ui::UiSystem& ui = ui::addUi(world);
    const ScreenLayout layout = screenLayout(c.window);
    ui.setScreenSize(layout.units());
    GameObject& o = world.createObject("Widget");
    o.transform().setLocalPosition(Vec3(c.offset, 0.0f));
    auto& rect = o.addComponent<ui::RectTransform>();
    rect.setSize(100, 50);
    rect.setPivot(c.pivot);
    rect.setAnchor(ui::anchorNamed(c.anchor));
    const PixelRect got = pixelRect(rect, layout);
    const std::string where = std::string(c.anchor) + " at " + std::to_string(int(c.window.x));
    EXPECT_NEAR(got.min.x, c.expected.min.x, 1e-3f) << where;
    EXPECT_NEAR(got.min.y, c.expected.min.y, 1e-3f) << where;
    EXPECT_NEAR(got.max.x, c.expected.max.x, 1e-3f) << where;
    EXPECT_NEAR(got.max.y, c.expected.max.y, 1e-3f) << where;
    // The pointer's units hit the widget where it is drawn.
    EXPECT_TRUE(rect.contains(layout.toUnits((got.min + got.max) * 0.5f))) << where;
  }
}

TEST(ScreenLayoutTest, AChildAnchorsToItsParentsRectangle) {
  World world;
  ui::addUi(world);
  GameObject& panel = world.createObject("Panel");
  auto& parent = panel.addComponent<ui::RectTransform>();
  parent.setSize(400, 200);
  parent.setAnchor(ui::anchorNamed("centre"));
  GameObject& child = world.createObject("Child", &panel.transform());
  child.transform().setLocalPosition(Vec3(10, -10, 0));
  auto& rect = child.addComponent<ui::RectTransform>();
  rect.setSize(100, 50);
  rect.setPivot({0, 1});
  rect.setAnchor(ui::anchorNamed("topLeft"));
  const PixelRect got = pixelRect(rect, screenLayout({1920, 1080}));
  EXPECT_EQ(got.min, Vec2(770, 450));
  EXPECT_EQ(got.max, Vec2(870, 500));
  EXPECT_FALSE(ui::anchorNamed("middle").has_value());
}

}  // namespace
}  // namespace skirmish

#include <gtest/gtest.h>

#include "apps/skirmish/client_setup.h"
#include "match/camera_controller.h"
#include "match/camera_follow.h"
#include "match/camera_overview_rotate.h"
#include "match/free_camera_button.h"
#include "match/ui_on_health_controller.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "tests/platform/engine/engine_fixture.h"

namespace skirmish {
namespace {

constexpr int kGround = 9;

// A hero marker and a follow rig built as the arenas build it: the view is tested from
// CameraChild, 3.5 up and 6 behind the rig's root, and CameraC is what moves.
class CameraRig : public ::testing::Test {
 protected:
  CameraRig() : world(makeOfflineWorld({})) {
    hero = &world->createObject("Hero");
    GameObject& root = world->createObject("Rig");
    rig = &root.addComponent<CameraController>();
    rig->speed = 6.0f;  // a tenth of the way per frame at 60 frames a second
    GameObject& pivot = world->createObject("CamH", &root.transform());
    GameObject& offset = world->createObject("Offset", &pivot.transform());
    overviewOffset = &offset;
    GameObject& child = world->createObject("CameraChild", &offset.transform());
    child.transform().setLocalPosition(Vec3(0.0f, 3.5f, -6.0f));
    GameObject& holder = world->createObject("CameraC", &child.transform());
    rig->cameraH = pivot;
    rig->cameraChild = child;
    rig->cameraC = holder;
    rig->layerMask = layerBit(kGround);
  }
  GameObject& wall(Vec3 centre, Vec3 size) {
    GameObject& w = world->createObject("Wall");
    w.setLayer(kGround);
    w.transform().setPosition(centre);
    w.addComponent<BoxCollider>().setSize(size);
    world->system<PhysicsWorld>()->syncTransforms();
    return w;
  }
  float holderZ() const { return rig->cameraC->transform().localPosition().z; }

  std::unique_ptr<World> world;
  GameObject* hero = nullptr;
  CameraController* rig = nullptr;
  GameObject* overviewOffset = nullptr;
};

// A wall between camera and hero puts the camera just in front of it in one frame; once
// the view is clear the camera glides back, a share of the way each frame.
TEST_F(CameraRig, AWallPullsTheCameraInAtOnceAndAClearViewEasesItBack) {
  rig->targetLook = *hero;
  // The view runs from (0, 3.5, -6) to the hero's head (0, 2, 0); the wall's near face is at z = -3.1.
  GameObject& blocking = wall(Vec3(0.0f, 2.5f, -3.0f), Vec3(6.0f, 6.0f, 0.2f));
  world->step();
  const float blockedAt = glm::length(Vec3(0.0f, -1.5f, 6.0f)) * (2.9f / 6.0f);
  EXPECT_NEAR(holderZ(), blockedAt + 3.0f, 0.01f);
  EXPECT_FLOAT_EQ(rig->cameraC->transform().localPosition().x, 0.0f);

  world->destroy(blocking);
  world->step();
  world->step();
  const float first = holderZ();
  EXPECT_LT(first, blockedAt + 3.0f);
  EXPECT_GT(first, 0.5f) << "eased, not snapped back";
  world->step();
  EXPECT_NEAR(holderZ(), first * (1.0f - rig->followFactor()), 1e-3f);
  world->runFor(3.0);
  EXPECT_NEAR(holderZ(), 0.0f, 1e-3f);
}

// The rig glides toward the hero and takes its heading; a huge speed arrives, never overshoots.
TEST_F(CameraRig, TheRigFollowsTheHerosPlaceAndHeading) {
  rig->targetLook = *hero;
  hero->transform().setPositionAndRotation(Vec3(10.0f, 0.0f, 0.0f), angleAxis(90.0f, kUp));
  world->step();
  const Vec3 once = rig->transform().position();
  EXPECT_GT(once.x, 0.5f);
  EXPECT_LT(once.x, 10.0f);
  EXPECT_NEAR(glm::dot(rig->transform().forward(), hero->transform().forward()), 1.0f, 1e-4f);
  rig->speed = 1e6f;
  world->step();
  EXPECT_NEAR(glm::length(rig->transform().position() - hero->transform().position()), 0.0f, 1e-4f);
}

TEST_F(CameraRig, WithoutATargetTheRigStaysStill) {
  rig->transform().setPosition(Vec3(5.0f, 1.0f, 5.0f));
  rig->cameraC->transform().setLocalPosition(Vec3(0.0f, 0.0f, 4.0f));
  const auto still = [&] {
    const Vec3 at = rig->transform().position();
    const float z = holderZ();
    for (int i = 0; i < 10; ++i) world->step();
    EXPECT_EQ(rig->transform().position(), at);
    EXPECT_FLOAT_EQ(holderZ(), z);
  };
  still();  // never given one
  rig->targetLook = *hero;
  world->destroy(*hero);
  world->step();
  still();  // given one that is gone
}

// Held, the button turns the rig by hand; released, the rig takes the hero's heading on
// the next frame and the button goes back.
TEST_F(CameraRig, ReleasingFreeLookGivesTheRigTheHerosHeadingOnTheNextFrame) {
  rig->targetLook = *hero;
  hero->transform().setRotation(angleAxis(30.0f, kUp));
  GameObject& button = world->createObject("FreeLook");
  button.transform().setPosition(Vec3(100.0f, 100.0f, 0.0f));
  button.addComponent<ui::RectTransform>().setSize(120.0f, 120.0f);
  button.addComponent<ui::DragArea>();
  auto& look = button.addComponent<FreeCameraButton>();
  look.cameraController = rig;
  look.rotationSpeed = 0.5f;
  world->step();

  InputState& input = world->input();
  input.pointerDown({100.0f, 100.0f});
  world->step();
  EXPECT_TRUE(rig->freeCamera);
  input.pointerMove({160.0f, 100.0f});
  world->step();
  world->step();
  EXPECT_NEAR(rig->transform().eulerAngles().y, 60.0f, 1e-3f) << "30 plus 60 pixels at 0.5 degrees each";
  EXPECT_NEAR(button.transform().position().x, 160.0f, 1e-3f);

  input.pointerUp({160.0f, 100.0f});
  world->step();
  EXPECT_FALSE(rig->freeCamera);
  EXPECT_NEAR(rig->transform().eulerAngles().y, 30.0f, 1e-3f);
  EXPECT_NEAR(button.transform().position().x, 100.0f, 1e-3f);
}

// Shown, the third-person drag area straightens the overview offset; a drag turns it.
TEST_F(CameraRig, TheOverviewOffsetStartsStraightAndTurnsWithADrag) {
  GameObject& offset = *overviewOffset;
  offset.transform().setLocalRotation(angleAxis(45.0f, kUp));
  GameObject& area = world->createObject("TPSArea");
  area.setActive(false);
  area.transform().setPosition(Vec3(600.0f, 700.0f, 0.0f));
  area.addComponent<ui::RectTransform>().setSize(600.0f, 500.0f);
  area.addComponent<ui::DragArea>();
  auto& rotate = area.addComponent<CameraOverviewRotate>();
  rotate.offset = offset;
  rotate.speedRota = 0.25f;
  area.setActive(true);
  EXPECT_NEAR(offset.transform().localEulerAngles().y, 0.0f, 1e-3f);
  world->step();
  InputState& input = world->input();
  input.pointerDown({600.0f, 700.0f});
  world->step();
  input.pointerMove({680.0f, 700.0f});
  world->step();
  input.pointerUp({680.0f, 700.0f});
  world->step();
  EXPECT_NEAR(offset.transform().localEulerAngles().y, 20.0f, 1e-3f);
}

TEST_F(CameraRig, AFollowCameraClosesATenthOfTheWayEachPhysicsStepAtItsOwnHeight) {
  GameObject& cam = world->createObject("Follow");
  cam.transform().setPosition(Vec3(0.0f, 8.0f, 0.0f));
  auto& follow = cam.addComponent<CameraFollow>();
  follow.target = *hero;
  follow.ZOffset = -5.0f;
  hero->transform().setPosition(Vec3(10.0f, 1.0f, 15.0f));
  follow.fixedUpdate();
  EXPECT_NEAR(glm::length(cam.transform().position() - Vec3(1.0f, 8.0f, 1.0f)), 0.0f, 1e-4f);
  follow.fixedUpdate();
  EXPECT_NEAR(glm::length(cam.transform().position() - Vec3(1.9f, 8.0f, 1.9f)), 0.0f, 1e-4f);
}

// A floating bar faces the way the arena camera looks, and keeps its turn without one.
TEST_F(CameraRig, AFloatingBarFacesAlongTheCameraAndKeepsItsTurnWithoutIt) {
  GameObject& view = world->createObject("View");
  view.transform().setRotation(angleAxis(-70.0f, kUp));
  GameObject& head = world->createObject("HeadUI");
  auto& bar = head.addComponent<UIOnHealthController>();
  bar.uiLook = head;
  bar.camera = view;
  world->step();
  EXPECT_NEAR(glm::dot(head.transform().forward(), view.transform().forward()), 1.0f, 1e-4f);
  const Quat kept = head.transform().rotation();
  world->destroy(view);
  world->runFor(0.2);
  EXPECT_NEAR(std::abs(glm::dot(head.transform().rotation(), kept)), 1.0f, 1e-5f);
}

// A mask holding the Hero layer would let the hero block its own view.
TEST(CameraRigSettings, AMaskHoldingTheHeroLayerFailsTheLoad) {
  for (const auto& [mask, ok] : {std::pair{512, true}, std::pair{2048 | 512, false}}) {
    test::TempAssets assets;
    assets.write("scenes/build.json", R"(["S"])");
    assets.write("scenes/S.json", R"({"name": "S", "objects": [{"name": "Rig", "components": [)"
                                  R"({"type": "CameraController", "layerMask": )" +
                                      std::to_string(mask) + "}]}]}");
    WorldOptions options;
    options.assets = std::make_shared<const Assets>(assets.root());
    options.registry = clientRegistry();
    World world(std::move(options));
    EXPECT_EQ(world.loadSceneNow(0).ok(), ok) << mask;
  }
}

}  // namespace
}  // namespace skirmish

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "bots/autopilot.h"
#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/health_controller.h"
#include "heroes/hero_controller.h"
#include "match/mode_hooks.h"
#include "platform/realtime.h"
#include "tests/match/match_fixture.h"

namespace skirmish {
namespace {

using test::arena;

// Where each press of this frame lands, seen as the widgets will see it: between the
// autopilot and the UI system.
class PressLog final : public WorldSystem {
 public:
  explicit PressLog(World& world) : world_(world) {}
  void deliver() override {
    const ui::UiSystem* ui = world_.system<ui::UiSystem>();
    for (const PointerEvent& e : world_.input().pointerEvents()) {
      if (e.phase != PointerPhase::Down) continue;
      const ui::Selectable* top = ui != nullptr ? ui->topmostAt(e.position) : nullptr;
      presses.push_back({top != nullptr ? top->gameObject().name() : "", e.position});
    }
  }
  struct Press {
    std::string widget;  // the topmost usable widget there, "" for none
    Vec2 at;
  };
  std::vector<Press> presses;

 private:
  World& world_;
};

// The offline quick battle with the human on the autopilot or left idle.
struct PilotedMatch {
  PilotedMatch(bool piloted, std::uint64_t seed, int matchTime = 120, GameMode mode = GameMode::TeamFight,
               bool bots = true) {
    WorldOptions options;
    options.name = "client0";
    options.seed = seed;
    options.registry = clientRegistry();
    world = std::make_unique<World>(std::move(options));
    RealtimeClient::addTo(*world, nullptr).setOfflineMode(true);
    if (piloted) pilot = &addAutopilot(*world);
    log = &world->addSystem(std::make_unique<PressLog>(*world));
    addClientSystems(*world);
    test::prepareMatch(*world, {1}, static_cast<int>(mode), matchTime).autoMatching = bots;
    EXPECT_TRUE(world->loadSceneNow(arenaSceneIndex(mode)));
    EXPECT_TRUE(world->runUntil([&] { return arena(*world).startedGame; }, 45.0));
  }
  Character& hero() const { return *arena(*world).playerCharacter; }
  float damage() const { return MatchRoster::instance(*world)->record(humanPlayerId(1))->damage; }
  ui::DragArea* fireButton() const { return ui::find<ui::DragArea>(*world, "Canvas/FireButton"); }

  std::unique_ptr<World> world;
  Autopilot* pilot = nullptr;
  PressLog* log = nullptr;
};

float aimError(const Character& hero, const HealthController& target) {
  const Transform& view = hero.characterMovement->FPS->transform();
  const Vec3 to = target.transform().position() + Vec3(0.0f, 1.0f, 0.0f) - view.position();
  return glm::degrees(std::acos(clampf(glm::dot(glm::normalize(to), view.forward()), -1.0f, 1.0f)));
}

// From its spawn it walks the arena until it meets an enemy, turns the view onto him and
// holds the fire button while the aim is on him, until a shot hits.
TEST(Autopilot, WalksToAnEnemyAimsAndHits) {
  PilotedMatch m(true, 1);
  const Vec3 spawn = m.hero().transform().position();
  float walked = 0.0f;
  int firing = 0;
  int onTarget = 0;
  const bool hit = m.world->runUntil(
      [&] {
        Character& hero = m.hero();
        if (!hero.death) walked = std::max(walked, groundDistance(hero.transform().position(), spawn));
        const HealthController* target = m.pilot->target();
        if (target != nullptr && m.pilot->finger().held() == m.fireButton()) {
          ++firing;
          if (aimError(hero, *target) < 5.0f) ++onTarget;
        }
        return m.damage() > 0.0f;
      },
      60.0);
  ASSERT_TRUE(hit) << "no hit in a minute of battle";
  EXPECT_GT(walked, 5.0f);
  ASSERT_GT(firing, 0);
  EXPECT_GE(onTarget, firing * 8 / 10) << "fired off target " << firing - onTarget << " of " << firing << " frames";
}

// In payload either side goes to the cart and stands there; with nobody to stop him, an
// attacker alone pushes it.
TEST(Autopilot, InPayloadEitherSideStandsAtTheCart) {
  std::set<Team> sides;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    PilotedMatch m(true, seed, 120, GameMode::Payload, false);
    const ModeHooks& rules = *ModeHooks::of(*m.world);
    m.world->runFor(20.0);
    const Character& hero = m.hero();
    const ModeHooks::Objective cart = rules.objective(hero);
    ASSERT_TRUE(cart.any());
    EXPECT_LE(groundDistance(hero.transform().position(), cart.at), cart.radius + 1.0f) << "seed " << seed;
    const float progress = rules.reportState()["cart_progress"];
    if (hero.team == kTeamBlue) {
      EXPECT_GT(progress, 0.05f) << "seed " << seed;
    } else {
      EXPECT_EQ(progress, 0.0f) << "seed " << seed;
    }
    sides.insert(hero.team);
  }
  EXPECT_EQ(sides.size(), 2u) << "both sides played";
}

// Every press lands on a control shown on top; a fire button hidden or covered by another
// widget is never pressed, and without it the hero does not fire at all.
TEST(Autopilot, PressesOnlyControlsOnScreen) {
  PilotedMatch m(true, 2);
  m.world->runFor(30.0);
  const std::set<std::string> controls{"LookArea", "FireButton", "JumpButton", "UltimateButton", "Weapon0", "Weapon1"};
  std::set<std::string> used;
  for (const PressLog::Press& p : m.log->presses) {
    EXPECT_TRUE(controls.count(p.widget)) << "pressed '" << p.widget << "' at " << p.at.x << ", " << p.at.y;
    used.insert(p.widget);
  }
  EXPECT_TRUE(used.count("LookArea"));
  EXPECT_TRUE(used.count("FireButton"));

  ui::DragArea* fire = m.fireButton();
  const ui::RectTransform* place = fire->gameObject().getComponent<ui::RectTransform>();
  GameObject& cover = m.world->createObject("Cover");
  cover.transform().setPosition(Vec3(place->screenCentre(), 0.0f));
  cover.addComponent<ui::RectTransform>().setSize(300.0f, 300.0f);
  cover.addComponent<ui::Button>();
  cover.setActive(false);
  struct Case {
    const char* what;
    GameObject* object;
    bool active;  // while the case runs
  };
  for (const Case c : {Case{"hidden", &fire->gameObject(), false}, Case{"covered", &cover, true}}) {
    c.object->setActive(c.active);
    m.log->presses.clear();
    int shotFrames = 0;
    m.world->runUntil(
        [&] {
          const HeroController* control = m.hero().characterController.get();
          if (control != nullptr && control->shooting()) ++shotFrames;
          return false;
        },
        15.0);
    c.object->setActive(!c.active);
    EXPECT_EQ(shotFrames, 0) << c.what;
    for (const PressLog::Press& p : m.log->presses) {
      EXPECT_FALSE(place->contains(p.at)) << "pressed where the " << c.what << " fire button is";
    }
  }
}

// Without the autopilot the human's hero stands where it spawned and nothing is pressed.
TEST(Autopilot, AnIdleHumanKeepsStill) {
  PilotedMatch m(false, 1);
  const Vec3 spawn = m.hero().transform().position();
  float strayed = 0.0f;
  m.world->runUntil(
      [&] {
        strayed = std::max(strayed, groundDistance(m.hero().transform().position(), spawn));
        return false;
      },
      20.0);
  EXPECT_LT(strayed, 0.05f);
  EXPECT_TRUE(m.log->presses.empty());
  EXPECT_EQ(m.damage(), 0.0f);
}

}  // namespace
}  // namespace skirmish

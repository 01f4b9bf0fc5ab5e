/*
 * Loads a TeamFight arena offline and drives its HUD the way a player would, through named
 * buttons, sliders and the handlers behind them. The effects are then read back from the widgets,
 * the stored preferences, the hero and the arena's cameras. Most tests share one fixture whose
 * world, HUD and hero are filled in by load(), so a test calls that first, and calls startBattle()
 * after it when the battle must be running. The stored-settings test builds its own world instead,
 * because the preferences have to be in place before the arena and its HUD come up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/health_controller.h"
#include "heroes/hero_controller.h"
#include "match/camera_controller.h"
#include "match/camera_shake.h"
#include "match/dance_button.h"
#include "match/hud.h"
#include "match/ui_on_health_controller.h"
#include "match_fixture.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace skirmish {
namespace {

// The offline quick battle's arena with the player's hero, a Heavy, spawned.
class HudOffline : public ::testing::Test {
 protected:
  // Kept out of the constructor so each test decides when the arena comes up. The order inside
  // matters: the chosen hero is set before the scene loads, and the hero exists only some time
  // after it, hence the wait of up to 10 s before its pointer is taken.
  void load() {
    WorldOptions options;
    options.name = "offline";
    world = makeOfflineWorld(std::move(options));
    test::prepareMatch(*world, {1}, 0, 300).user.character_use = static_cast<int>(HeroId::Heavy);
    ASSERT_TRUE(world->loadSceneNow(arenaSceneIndex(GameMode::TeamFight)).ok());
    gui = Hud::instan(*world);
    ASSERT_TRUE(world->runUntil([&] { return test::arena(*world).playerCharacter.alive(); }, 10.0));
    hero = test::arena(*world).playerCharacter.get();
  }
  // Steps one frame after the start so that a test sees the arena with the battle already under
  // way.
  void startBattle() {
    test::arena(*world).StartBattle();
    world->step();
  }
  HeroController& control() { return *hero->characterController; }

  // Owns everything the two plain pointers below refer to. Both are null until load() has run and
  // must not be used once the world is gone.
  std::unique_ptr<World> world;
  Hud* gui = nullptr;
  Character* hero = nullptr;
};

struct StoredSettings {
  const char* name;
  double stored;  // written as "Music" and "GraphicSetting" (whole) and "DragSetting"
  // From here on come the values expected after reading, not the ones written: the music switch as
  // 0 or 1, the graphics level and the drag speed.
  int music;
  int graphic;
  float drag;
};

class HudStoredSettings : public ::testing::TestWithParam<StoredSettings> {};

// Settings are used as an index and as factors: whatever a damaged or edited preference
// file holds, the HUD works with values its sliders could have produced.
TEST_P(HudStoredSettings, ReadWithinTheSlidersRanges) {
  const StoredSettings& c = GetParam();
  WorldOptions options;
  auto world = makeOfflineWorld(std::move(options));
  test::prepareMatch(*world, {1}, 0, 300);
  Prefs& prefs = world->prefs();
  // An integer preference cannot hold NaN, and converting NaN to int is undefined, so such a case
  // takes the other branch.
  if (std::isfinite(c.stored)) {
    // Clamping comes before the cast because a double outside int's range has no defined
    // conversion; 1e9 still fits a 32-bit int.
    const auto whole = static_cast<int>(std::clamp(c.stored, -1e9, 1e9));
    prefs.setInt("Music", whole);
    prefs.setInt("GraphicSetting", whole);
  } else {
    prefs.setFloat("Music", static_cast<float>(c.stored));  // the wrong kind reads as missing
    prefs.setFloat("GraphicSetting", static_cast<float>(c.stored));
  }
  prefs.setFloat("DragSetting", static_cast<float>(c.stored));
  ASSERT_TRUE(world->loadSceneNow(arenaSceneIndex(GameMode::TeamFight)).ok());
  Hud& gui = *Hud::instan(*world);
  EXPECT_EQ(gui.curr, c.music);
  EXPECT_EQ(gui.offMusic, c.music == 0);
  EXPECT_EQ(gui.musicStatus->text(), c.music == 0 ? "OFF" : "ON");
  EXPECT_FLOAT_EQ(gui.rotateSpeed, c.drag);
  // Opening the panel fills the sliders from the settings, and the next handler applies the
  // graphics slider, so a bad stored level would reach the quality setting by this path.
  gui._OpenSetting();
  EXPECT_FLOAT_EQ(gui.settingSlider->value(), static_cast<float>(c.graphic));
  EXPECT_FLOAT_EQ(gui.dragSlider->value(), c.drag);
  gui._SetGraphic();
  EXPECT_EQ(world->time().qualityLevel, c.graphic);
  // The preferences themselves must end up corrected: a stored 7 reads back as 1. The fallback of
  // -5 is a value no case expects, so a missing key fails as well.
  EXPECT_EQ(prefs.getInt("Music", -5), c.music);
  EXPECT_FLOAT_EQ(prefs.getFloat("DragSetting"), c.drag);
}

// Graphics is held to 0..2 and drag to 0.05..1, so 7 gives 2 and 1.0 while -1 gives 0 and 0.05.
// Music is not clamped the same way: -1 gives 1, and of these inputs only 0 switches it off. NaN
// yields the defaults 1, 0 and 0.25.
INSTANTIATE_TEST_SUITE_P(Cases, HudStoredSettings,
                         ::testing::Values(StoredSettings{"Seven", 7.0, 1, 2, 1.0f},
                                           StoredSettings{"MinusOne", -1.0, 1, 0, 0.05f},
                                           StoredSettings{"NotANumber", std::nan(""), 1, 0, 0.25f},
                                           StoredSettings{"Huge", 1e9, 1, 2, 1.0f},
                                           StoredSettings{"Off", 0.0, 0, 0, 0.05f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudOffline, FirstRunStoresTheDefaultsAndTheHeroLooksAtTheDefaultSpeed) {
  load();
  EXPECT_EQ(world->prefs().getInt("Music", -1), 1);
  EXPECT_FLOAT_EQ(world->prefs().getFloat("DragSetting"), 0.25f);
  EXPECT_EQ(gui->curr, 1);
  EXPECT_FLOAT_EQ(hero->gameObject().getComponent<CharacterMovement>()->rotationSpeed, 0.25f);
}

// A change flipped and cancelled is not saved with a later save.
TEST_F(HudOffline, ACancelledMusicSwitchIsNotSavedLater) {
  load();
  AudioSource& music = *test::arena(*world).audioSource;
  ASSERT_TRUE(music.isPlaying());
  ASSERT_TRUE(ui::press(*world, "SettingButton"));
  ASSERT_TRUE(ui::shown(*world, "Canvas/SettingPanel"));
  ASSERT_TRUE(ui::press(*world, "MusicButton"));
  EXPECT_EQ(ui::text(*world, "TxtMusicStatus"), "OFF");
  ASSERT_TRUE(ui::press(*world, "CancelButton"));
  EXPECT_FALSE(ui::shown(*world, "Canvas/SettingPanel"));
  ASSERT_TRUE(ui::press(*world, "SettingButton"));
  EXPECT_EQ(ui::text(*world, "TxtMusicStatus"), "ON") << "reopened from what is stored";
  ASSERT_TRUE(ui::press(*world, "SaveButton"));
  EXPECT_EQ(world->prefs().getInt("Music", -1), 1);
  EXPECT_FALSE(gui->offMusic);
  EXPECT_TRUE(music.isPlaying());

  // A saved switch stops the music and the drag slider sets the hero's look speed.
  ASSERT_TRUE(ui::press(*world, "SettingButton"));
  ASSERT_TRUE(ui::press(*world, "MusicButton"));
  // Moving the slider is not enough; the look speed is compared after the Save press, which is
  // what carries 0.6 to the hero.
  gui->dragSlider->setValue(0.6f);
  ASSERT_TRUE(ui::press(*world, "SaveButton"));
  EXPECT_EQ(world->prefs().getInt("Music", -1), 0);
  EXPECT_TRUE(gui->offMusic);
  EXPECT_FALSE(music.isPlaying());
  EXPECT_FLOAT_EQ(hero->gameObject().getComponent<CharacterMovement>()->rotationSpeed, 0.6f);
  EXPECT_FALSE(ui::shown(*world, "Canvas/SettingPanel"));
}

struct IconCase {
  const char* name;
  std::vector<std::string> icons;
};

// Adds the parameter through WithParamInterface because HudOffline already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class HudWeaponButtons : public HudOffline, public ::testing::WithParamInterface<IconCase> {};

// Buttons with an icon show it; the others hide, and with none the whole area does.
TEST_P(HudWeaponButtons, ShowOnlyTheIconsTheHeroHas) {
  load();
  const std::vector<std::string>& icons = GetParam().icons;
  // The icons are swapped before SetCharacter, which is the call that reads them into the buttons.
  control().weaponIcons = icons;
  gui->SetCharacter(*hero);
  EXPECT_EQ(ui::shown(*world, "Canvas/WeaponButtons"), !icons.empty());
  for (std::size_t i = 0; i < 2; ++i) {
    const ui::Image& icon = *gui->weaponIcons[i];
    // Looks at the icon's own flag, not at whether it is visible, so with no icons each button
    // must be off itself and not merely hidden by its parent area.
    EXPECT_EQ(icon.gameObject().activeSelf(), i < icons.size()) << i;
    if (i < icons.size()) {
      EXPECT_EQ(icon.sprite(), icons[i]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HudWeaponButtons,
                         ::testing::Values(IconCase{"None", {}}, IconCase{"One", {"Sprites/weapons/A0"}},
                                           IconCase{"Two", {"Sprites/weapons/A0", "Sprites/weapons/A1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cover of 5 s, replaced 2 s later by one of 3 s: 4, 3, then 2, 1, 0, hidden once at 5 s.
TEST_F(HudOffline, ANewUltimateCoverReplacesTheRunningOne) {
  load();
  GameObject& cover = *gui->hideUltimateButton;
  const ui::Text& seconds = *gui->txtTimeUltimate;
  std::vector<std::string> shown;
  int hidden = 0;
  bool was = false;
  // Steps frame by frame, noting the text only when it changes and counting each switch of the
  // cover from active to inactive. The 1e-9 keeps rounding in the summed time from adding a frame.
  const auto watch = [&](double forSeconds) {
    const double end = world->time().time + forSeconds;
    while (world->time().time < end - 1e-9) {
      world->step();
      if (shown.empty() || shown.back() != seconds.text()) shown.push_back(seconds.text());
      if (was && !cover.activeSelf()) ++hidden;
      was = cover.activeSelf();
    }
  };
  gui->HideButtonUltimate(5);
  // The state right after the call is recorded by hand, since watch looks only after a step and
  // the first text, 4, is there at once.
  was = cover.activeSelf();
  shown.push_back(seconds.text());
  watch(2.0);
  gui->HideButtonUltimate(3);
  // The second cover starts at 2 s and ends at 2 + 3 = 5 s: at 4.9 s it must still be up, and at
  // 5.2 s gone. The last 3 s show that nothing brings it back or hides it again.
  watch(2.9);
  EXPECT_TRUE(cover.activeSelf());
  watch(0.3);
  EXPECT_FALSE(cover.activeSelf());
  watch(3.0);
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
  EXPECT_EQ(hidden, 1);
}

// Scoreboard pictures go to the hero's place; a sixth hero of a team gets none.
TEST_F(HudOffline, ASixthHeroOfATeamGetsNoPlaceAndNoPicture) {
  load();
  // Ten roster entries mean both teams of five are complete, so the hero added below finds its
  // team's places taken.
  ASSERT_TRUE(world->runUntil([&] { return MatchRoster::instance(*world)->characters().size() >= 10; }, 30.0));
  const auto team = static_cast<std::size_t>(hero->team);
  // Must stop the test on failure: a negative index cast to size_t would become a huge one in the
  // lookups below.
  ASSERT_GE(hero->indexInGui, 0);
  EXPECT_EQ(gui->heroAvatasInMatch[static_cast<std::size_t>(hero->indexInGui)]->sprite(), hero->heroAvatar[team]);
  EXPECT_EQ(gui->heroClasses[static_cast<std::size_t>(hero->indexInGui)]->sprite(), hero->ultimateIcon[team]);

  Character& sixth = world->createObject("Sixth").addComponent<Character>();
  sixth.team = hero->team;
  gui->SetUIAllCharacter(sixth, "Sixth/avatar", "Sixth/class");
  EXPECT_EQ(sixth.indexInGui, -1);
  // The two picture names occur nowhere else, so searching all ten places also catches a picture
  // put in the other team's half.
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_NE(gui->heroAvatasInMatch[i]->sprite(), "Sixth/avatar") << i;
    EXPECT_NE(gui->heroClasses[i]->sprite(), "Sixth/class") << i;
  }
}

struct RefusalCase {
  const char* name;
  bool battle;
  bool ended;
  bool dead;
};

class HudRefusals : public HudOffline, public ::testing::WithParamInterface<RefusalCase> {};

// The ultimate and the weapon buttons work only for a living hero while the battle runs.
TEST_P(HudRefusals, UltimateAndWeaponsOnlyForALivingHeroInTheBattle) {
  load();
  const RefusalCase& c = GetParam();
  // The flags are set directly, without playing a match to its end or killing the hero, so each
  // case differs from the allowed one in a single condition.
  if (c.battle) startBattle();
  if (c.ended) test::arena(*world).endGame = true;
  hero->death = c.dead;
  const bool allowed = c.battle && !c.ended && !c.dead;
  // Using the ultimate clears this flag. It has to be true beforehand, or a refused roll could not
  // be told from an accepted one.
  ASSERT_TRUE(control().canUltimate);
  gui->_Roll();
  EXPECT_EQ(control().canUltimate, !allowed);
  gui->SwitchWepon1();
  EXPECT_EQ(control().currentWeapon, allowed ? 1 : 0) << "the offline hero is a two-weapon Heavy";
}

INSTANTIATE_TEST_SUITE_P(Cases, HudRefusals,
                         ::testing::Values(RefusalCase{"InTheBattle", true, false, false},
                                           RefusalCase{"BeforeTheBattle", false, false, false},
                                           RefusalCase{"AfterTheEnd", true, true, false},
                                           RefusalCase{"Dead", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The camera button switches a living hero's view, and cycles the fixed cameras while dead.
TEST_F(HudOffline, TheCameraButtonSwitchesTheViewOrTheFixedCamera) {
  load();
  startBattle();
  ASSERT_TRUE(hero->FPSMode);
  ASSERT_TRUE(ui::press(*world, "CamButton"));
  EXPECT_FALSE(hero->FPSMode);
  EXPECT_TRUE(ui::shown(*world, "Canvas/TPSArea")) << "the third-person drag area";
  EXPECT_TRUE(ui::shown(*world, "CamOverview"));
  ASSERT_TRUE(ui::press(*world, "CamButton"));
  EXPECT_TRUE(hero->FPSMode);
  EXPECT_FALSE(ui::shown(*world, "Canvas/TPSArea"));

  hero->death = true;
  const int cam = test::arena(*world).currentCam;
  ASSERT_TRUE(ui::press(*world, "CamButton"));
  EXPECT_EQ(test::arena(*world).currentCam, cam + 1);
  EXPECT_TRUE(hero->FPSMode) << "a dead hero's view stays";
}

TEST_F(HudOffline, OfflineThePingIsANumberFromTenTo99) {
  load();
  for (int i = 0; i < 5; ++i) {
    const std::string ping = ui::text(*world, "TxtPing");
    // A two-digit number plus "ms" makes four characters, as in "42ms". The check also protects
    // the substr calls, where size() - 2 would wrap around on a shorter text.
    ASSERT_GE(ping.size(), 4u) << ping;
    EXPECT_EQ(ping.substr(ping.size() - 2), "ms");
    const int ms = std::stoi(ping.substr(0, ping.size() - 2));
    EXPECT_TRUE(ms >= 10 && ms <= 99) << ping;
    world->runFor(2.0);
  }
  EXPECT_EQ(ui::text(*world, "TxtVersion"), "ver " + world->appVersion());
}

// Each owned dance gets a button; a press dances and frees the camera rig.
TEST_F(HudOffline, ADanceButtonDancesAndFreesTheCamera) {
  load();
  ASSERT_TRUE(ui::press(*world, "DancePanelButton"));
  ASSERT_TRUE(ui::shown(*world, "Canvas/DancePanel"));
  gui->InstanDanceButton("Wave", 3, "3_wave");
  gui->InstanDanceButton("Spin", 4, "4_spin");
  GameObject& list = *gui->danceButtons;
  ASSERT_EQ(list.transform().childCount(), 2);
  // The list grows by 115 per button, so two buttons make it 230 high.
  EXPECT_FLOAT_EQ(list.getComponent<ui::RectTransform>()->height(), 2 * 115.0f);
  auto& spin = *list.transform().child(1).gameObject().getComponent<DanceButton>();
  EXPECT_EQ(spin.idDance, 4);
  EXPECT_EQ(spin.txtNameDance->text(), "Spin");
  EXPECT_EQ(spin.avtDance->sprite(), "Sprites/dance/4_spin");

  CameraController& rig = *test::arena(*world).cameraController;
  ASSERT_FALSE(rig.freeCamera);
  ASSERT_TRUE(spin.gameObject().getComponent<ui::Button>()->click());
  EXPECT_TRUE(control().dancing);
  EXPECT_TRUE(rig.freeCamera);
  EXPECT_FALSE(hero->FPSMode) << "a dance is watched from behind";
}

// Other heroes' floating bars take their team's colour and face the arena camera's way.
TEST_F(HudOffline, FloatingBarsTakeTheirTeamsColourAndFaceTheCamera) {
  load();
  ASSERT_TRUE(world->runUntil([&] { return MatchRoster::instance(*world)->characters().size() >= 10; }, 30.0));
  // One more frame lets the bars of heroes that have just appeared turn to the camera.
  world->step();
  const GameObject& view = *test::arena(*world).camera;
  int seen[2] = {};
  for (const RosterEntry& e : MatchRoster::instance(*world)->characters()) {
    const Character* other = e.character();
    if (other == nullptr || other == hero) continue;
    const auto* bar = other->healthController->HeadUI->getComponent<UIOnHealthController>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->fillHealth->colour(), bar->fillColor[static_cast<std::size_t>(other->team)]);
    // Both vectors have unit length, so a dot product of 1 means the same direction: the bar looks
    // along the camera's view, not back at it.
    EXPECT_NEAR(glm::dot(bar->transform().forward(), view.transform().forward()), 1.0f, 1e-4f);
    ++seen[other->team];
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

// A shake jolts the first-person camera and leaves it where it was.
TEST_F(HudOffline, AShakeJoltsTheFirstPersonCameraAndSettlesIt) {
  load();
  GameObject& cam = *test::arena(*world).camFPS;
  // Measured in local space, so that movement of whatever carries the camera does not count as
  // shaking.
  const Vec3 rest = cam.transform().localPosition();
  cam.getComponent<CameraShake>()->invokeMethod("ShakeCamera");
  float furthest = 0.0f;
  for (int i = 0; i < 30; ++i) {
    world->step();
    furthest = std::max(furthest, glm::length(cam.transform().localPosition() - rest));
  }
  // The peak over the 30 frames proves that the camera moved; the final distance alone would also
  // be zero if no shake had happened.
  EXPECT_GT(furthest, 0.02f);
  EXPECT_NEAR(glm::length(cam.transform().localPosition() - rest), 0.0f, 1e-4f);
}

// The arena camera rig follows the player's hero from its spawn.
TEST_F(HudOffline, TheRigFollowsTheLocalHero) {
  load();
  EXPECT_EQ(test::arena(*world).cameraController->targetLook.get(), &hero->gameObject());
}

}  // namespace
}  // namespace skirmish

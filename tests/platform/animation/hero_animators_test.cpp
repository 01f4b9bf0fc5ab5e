/*
 * Runs the animator files of the asset directory on a small bone hierarchy and checks what callers
 * depend on: that the files load, declare parameters of the expected types, and reach the expected
 * states and events. A behaviour test builds an object with an Animator, sets parameters or
 * triggers, steps the world, then reads state names, transforms or the counts in the EventLog. The
 * durations given to run() are tied to the clip and transition lengths in those files, so retiming
 * an animation can mean changing the times here too.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "animation_fixture.h"

namespace skirmish {
namespace {

using test::EventLog;

// The animator files of assets/, on a model with the common skeleton.
class HeroAnimatorTest : public ::testing::Test {
 protected:
  HeroAnimatorTest() {
    // Uses the real asset directory rather than documents written by the test, so an edit to an
    // animator file alone can make these tests fail.
    WorldOptions o;
    o.assets = std::make_shared<const Assets>(SKIRMISH_ASSET_DIR);
    world = std::make_unique<World>(std::move(o));
    addAnimation(*world);
  }
  // Builds the skeleton, then the log and the Animator on the root object, and loads the
  // controller last. A load failure is recorded with EXPECT because GoogleTest's ASSERT macros
  // need a function that returns void. A second call adds another model to the same world and
  // points events at the new log, so counts of an earlier model are no longer reachable through
  // it.
  Animator& model(const std::string& controller) {
    GameObject& root = world->createObject("Model");
    auto bone = [&](const char* name, GameObject& parent) -> GameObject& {
      return world->createObject(name, &parent.transform());
    };
    // Reads from the inside out: Hips is created first under the root, and each result becomes the
    // parent of the next bone. Head and both hands then branch off Spine2.
    GameObject& spine2 = bone("Spine2", bone("Spine1", bone("Spine", bone("Hips", root))));
    bone("Head", bone("Neck", spine2));
    bone("LeftHand", spine2);
    bone("Weapon", bone("RightHand", spine2));
    events = &root.addComponent<EventLog>();
    Animator& a = root.addComponent<Animator>();
    const Status loaded = a.setController(controller);
    EXPECT_TRUE(loaded.ok()) << loaded.error();
    return a;
  }
  // Advances the world in steps of 1/60 s. The float sum can land just under the limit, so a call
  // may make one step more than expected: run(0.05f) makes three steps, or four if rounding leaves
  // the sum short. Checks therefore need a margin of at least a frame.
  void run(float seconds) {
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) world->step(1.0f / 60.0f);
  }

  std::unique_ptr<World> world;
  // Null until model() has run; the log itself belongs to the model's root object, not to the
  // fixture.
  EventLog* events = nullptr;
};

TEST_F(HeroAnimatorTest, EveryControllerFileLoads) {
  const std::filesystem::path root = std::filesystem::path(SKIRMISH_ASSET_DIR);
  int files = 0;
  // Walks the directory instead of a list, so a new controller file is covered as soon as it is
  // added.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "animators")) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    // generic_string gives forward slashes on each platform, matching the form of the paths
    // written out elsewhere in these tests.
    const std::string rel = std::filesystem::relative(entry.path(), root).generic_string();
    auto parsed = addAnimation(*world).controller(rel);
    EXPECT_TRUE(parsed.ok()) << parsed.error();
  }
  // Without this an empty directory would pass, as the loop would have checked nothing.
  EXPECT_GT(files, 0);
}

struct ParameterCase {
  // An owned string, because the hero paths are assembled at run time, while the parameter names
  // are literals that outlive the table.
  std::string file;
  const char* parameter;
  AnimatorParameterType type;
};

constexpr auto F = AnimatorParameterType::Float;
constexpr auto I = AnimatorParameterType::Int;
constexpr auto B = AnimatorParameterType::Bool;
constexpr auto T = AnimatorParameterType::Trigger;

// Yields 172 rows: 16 shared parameters for each of nine third-person bodies make 144, and 28 rows
// for single files follow.
std::vector<ParameterCase> heroParameterCases() {
  std::vector<ParameterCase> cases;
  // Every third-person body: what movement, control, messages and bots set on it.
  for (const char* hero : {"Scout", "Soldier", "Pyro", "Demoman", "Heavy", "Engineer", "Medic", "Sniper", "Spy"}) {
    const std::string f = std::string("animators/heroes/") + hero + "_TPS.json";
    for (auto [name, type] : std::vector<std::pair<const char*, AnimatorParameterType>>{{"X", F},
                                                                                        {"Y", F},
                                                                                        {"H", F},
                                                                                        {"Shoot", B},
                                                                                        {"Jump", B},
                                                                                        {"Reload", T},
                                                                                        {"Weapon", I},
                                                                                        {"SwitchWeapon", T},
                                                                                        {"Dancing", B},
                                                                                        {"DanceId", I},
                                                                                        {"Dance", T},
                                                                                        {"DeathType", I},
                                                                                        {"Death", T},
                                                                                        {"Relive", T},
                                                                                        {"Deploy", T},
                                                                                        {"Random", I}}) {
      cases.push_back({f, name, type});
    }
  }
  // Kept apart from the shared list because the same name can differ in type between files: "Fire"
  // is a bool on the Heavy and Medic bodies but a trigger on those of Scout and Soldier.
  const std::vector<ParameterCase> specific = {
      {"animators/heroes/Heavy_TPS.json", "Fire", B},      {"animators/heroes/Medic_TPS.json", "Fire", B},
      {"animators/heroes/Scout_TPS.json", "Fire", T},      {"animators/heroes/Soldier_TPS.json", "Fire", T},
      {"animators/heroes/Sniper_TPS.json", "ShootX", T},   {"animators/heroes/Demoman_TPS.json", "ShootX", T},
      {"animators/heroes/Heavy_FPS0.json", "Fire", B},     {"animators/heroes/Heavy_FPS1.json", "Fire", T},
      {"animators/heroes/Heavy_FPS1.json", "Random", I},   {"animators/heroes/Scout_FPS1.json", "Random", I},
      {"animators/heroes/Spy_FPS0.json", "Random", I},     {"animators/heroes/Medic_FPS0.json", "Fire", B},
      {"animators/heroes/Medic_FPS1.json", "Fire", B},     {"animators/heroes/Medic_FPS1.json", "Reload", T},
      {"animators/heroes/Scout_FPS0.json", "Reload", T},   {"animators/heroes/Soldier_FPS0.json", "Reload", T},
      {"animators/heroes/Demoman_FPS0.json", "Reload", T}, {"animators/heroes/Engineer_FPS1.json", "Reload", T},
      {"animators/heroes/Spy_FPS1.json", "Reload", T},     {"animators/heroes/Sniper_FPS0.json", "Fire", T},
      {"animators/heroes/Engineer_FPS0.json", "Fire", T},  {"animators/heroes/Pyro_FPS0.json", "Jump", B},
      {"animators/heroes/Spy_FPS1.json", "Death", T},      {"animators/heroes/Soldier_FPS0.json", "Relive", T},
      {"animators/heroes/Soldier_FPS0.json", "X", F},      {"animators/heroes/View_V.json", "V", F},
      {"animators/ui/TimeAction.json", "Action", T},       {"animators/props/GateOpen.json", "Open", T}};
  cases.insert(cases.end(), specific.begin(), specific.end());
  return cases;
}

TEST_F(HeroAnimatorTest, ControllersHoldTheParametersTheGameSets) {
  for (const ParameterCase& c : heroParameterCases()) {
    auto parsed = addAnimation(*world).controller(c.file);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const int i = parsed.value()->parameterIndex(c.parameter);
    // Has to stop the test: a negative index cast to size_t below would become a huge one. A wrong
    // type is only recorded, so the remaining rows are still checked.
    ASSERT_GE(i, 0) << c.file << " lacks " << c.parameter;
    EXPECT_EQ(parsed.value()->parameters()[static_cast<std::size_t>(i)].type, c.type) << c.file << " " << c.parameter;
  }
}

TEST_F(HeroAnimatorTest, OnlyTwoWeaponHeroesHaveASecondFirstPersonController) {
  const std::filesystem::path dir = std::filesystem::path(SKIRMISH_ASSET_DIR) / "animators/heroes";
  for (const char* hero : {"Scout", "Soldier", "Pyro", "Demoman", "Heavy", "Engineer", "Medic", "Sniper", "Spy"}) {
    // A substring search is enough here because none of the other four names occurs inside this
    // text; a new hero name must keep that true.
    const bool twoWeapons = std::string_view("Scout Heavy Engineer Medic Spy").find(hero) != std::string_view::npos;
    EXPECT_TRUE(std::filesystem::exists(dir / (std::string(hero) + "_FPS0.json"))) << hero;
    // Compares both ways: a two-weapon hero without the file fails, and so does a one-weapon hero
    // that has one.
    EXPECT_EQ(std::filesystem::exists(dir / (std::string(hero) + "_FPS1.json")), twoWeapons) << hero;
  }
}

struct AttackCase {
  const char* hero;
  int weapon;
  const char* start;   // the event of each shot or swing; "" for none
  const char* finish;  // the event when the attack stops
};

class HeroAttack : public HeroAnimatorTest, public ::testing::WithParamInterface<AttackCase> {};

// What a bot relies on: holding "Shoot" with a weapon makes its shots come from events.
TEST_P(HeroAttack, HoldingShootFiresTheWeaponsEventsUntilReleased) {
  const AttackCase& c = GetParam();
  Animator& a = model(std::string("animators/heroes/") + c.hero + "_TPS.json");
  a.setInteger("Weapon", c.weapon);
  a.setBool("Shoot", true);
  // Long enough for at least one shot from the slowest weapon listed; the Sniper alone aims for
  // 1.2 s first.
  run(2.0f);
  const int shots = *c.start != '\0' ? events->count(c.start) : 0;
  if (*c.start != '\0') {
    EXPECT_GE(shots, 1) << c.hero;
  } else {
    EXPECT_EQ(events->count("Fire") + events->count("FireTypeActive"), 0) << c.hero;
  }
  // Projectile heroes never open hit zones and the reverse.
  EXPECT_EQ(events->count(std::string_view(c.start) == "Fire" ? "FireTypeActive" : "Fire"), 0) << c.hero;
  a.setBool("Shoot", false);
  // Finish events may already have come while the button was held, so the test compares growth.
  // The count is taken before the world steps again, which means the one extra finish has to
  // follow the release.
  const int finishesBefore = events->count(c.finish);
  run(0.5f);
  EXPECT_EQ(events->count(c.start), shots) << c.hero << ": shots after release";
  EXPECT_EQ(events->count(c.finish), finishesBefore + 1) << c.hero;
  // Attacks play on layer 1, over the body's states on layer 0; Empty means that no attack is left
  // running there.
  EXPECT_EQ(a.currentStateName(1), "Empty");
}

INSTANTIATE_TEST_SUITE_P(
    Heroes, HeroAttack,
    ::testing::Values(
        AttackCase{"Scout", 0, "Fire", "FinishFire"}, AttackCase{"Scout", 1, "FireTypeActive", "FinishFireTypeActive"},
        AttackCase{"Soldier", 0, "Fire", "FinishFire"}, AttackCase{"Pyro", 0, "FireTypeActive", "FinishFireTypeActive"},
        AttackCase{"Heavy", 0, "Fire", "FinishFire"}, AttackCase{"Heavy", 1, "FireTypeActive", "FinishFireTypeActive"},
        AttackCase{"Engineer", 0, "FireTypeActive", "FinishFireTypeActive"},
        AttackCase{"Engineer", 1, "Fire", "FinishFire"}, AttackCase{"Medic", 1, "Fire", "FinishFire"},
        AttackCase{"Spy", 0, "FireTypeActive", "FinishFireTypeActive"}, AttackCase{"Spy", 1, "Fire", "FinishFire"},
        AttackCase{"Sniper", 0, "Fire", "FinishFire"}, AttackCase{"Demoman", 0, "Fire", "FinishFire"}),
    [](const ::testing::TestParamInfo<AttackCase>& info) {
      // Gives names such as Scout0 and Scout1, so a pair of hero and weapon may appear only once
      // in the list.
      return std::string(info.param.hero) + std::to_string(info.param.weapon);
    });

TEST_F(HeroAnimatorTest, TheMedicBeamFiresNoShotEvents) {
  Animator& a = model("animators/heroes/Medic_TPS.json");
  a.setInteger("Weapon", 0);
  a.setBool("Shoot", true);
  run(2.0f);
  // Shows that the attack really was playing; otherwise the zero below would also pass for a Medic
  // who never started.
  EXPECT_EQ(a.currentStateName(1), "Attack0");
  EXPECT_EQ(events->count("Fire") + events->count("FireTypeActive"), 0);
}

// The single-shot heroes' shot sets "ShootX" (as their Shoot() does); the aim starts again.
class ShootXOnFire : public Component {
 public:
  // Receives the animation events of the object it sits on and sets the trigger from inside the
  // event. The Animator must be on the same object, as the lookup result is used without a check.
  bool invokeMethod(std::string_view method) override {
    if (method == "Fire") gameObject().getComponent<Animator>()->setTrigger("ShootX");
    return true;
  }
};

TEST_F(HeroAnimatorTest, ASniperBotShootsOncePerAimAndRecoil) {
  Animator& a = model("animators/heroes/Sniper_TPS.json");
  a.gameObject().addComponent<ShootXOnFire>();
  a.setBool("Shoot", true);
  // Shots come about 1.6 s apart, so a fifth would fall near 7.6 s. Stopping at 6.5 s leaves room
  // on both sides for small timing differences.
  run(6.5f);
  // 1.2 s of aim, then a frame for the trigger to act, then 0.4 s of recoil: shots at about
  // 1.2, 2.8, 4.4 and 6.0 s.
  EXPECT_EQ(events->count("Fire"), 4);
}

TEST_F(HeroAnimatorTest, ADeadHeroStopsShootingUntilRevived) {
  Animator& a = model("animators/heroes/Soldier_TPS.json");
  a.setBool("Shoot", true);
  run(1.0f);
  // Makes sure shots were coming at all, or the unchanged count after death would prove nothing.
  ASSERT_GT(events->count("Fire"), 0);
  a.setInteger("DeathType", 3);
  a.setTrigger("Death");
  // "Shoot" stays true from here to the end. The silence must therefore come from the death state,
  // and the shots after "Relive" must resume without the button being set again.
  const int before = events->count("Fire");
  run(2.0f);
  // The number in the state name is not the value of DeathType: 3 leads to Death1 here.
  EXPECT_EQ(a.currentStateName(0), "Death1");
  EXPECT_EQ(events->count("Fire"), before);
  a.setTrigger("Relive");
  run(1.0f);
  EXPECT_EQ(a.currentStateName(0), "Idle");
  EXPECT_GT(events->count("Fire"), before);
}

TEST_F(HeroAnimatorTest, EveryDanceEndsWithOneEndDanceUnlessCancelled) {
  Animator& a = model("animators/heroes/Spy_TPS.json");
  for (int id : {0, 3, 6, 11}) {
    // Clears the log for each dance so that the count of one below belongs to this id alone.
    events->calls.clear();
    a.setBool("Dancing", true);
    a.setInteger("DanceId", id);
    a.setTrigger("Dance");
    // A few frames let the trigger act, and the check that follows proves the dance began before
    // its end is awaited.
    run(0.1f);
    EXPECT_NE(a.currentStateName(), "Idle") << id;
    run(9.0f);  // longer than any dance
    // "Dancing" is still true here, so the return to Idle comes from the dance ending by itself.
    EXPECT_EQ(a.currentStateName(), "Idle") << id;
    EXPECT_EQ(events->count("EndDance"), 1) << id;
  }
  events->calls.clear();
  // "Dancing" is left true by the loop above, so only the id and the trigger are needed to start
  // again.
  a.setInteger("DanceId", 2);
  a.setTrigger("Dance");
  run(0.5f);
  // Cancels half a second in. The long wait afterwards would catch an EndDance that was merely
  // delayed.
  a.setBool("Dancing", false);
  run(5.0f);
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_EQ(events->count("EndDance"), 0);
}

TEST_F(HeroAnimatorTest, WalkingFloatsDriveTheBodyAndJumpHoldsItInTheAir) {
  Animator& a = model("animators/heroes/Heavy_TPS.json");
  a.setFloat("Y", 1.0f);
  run(0.1f);
  EXPECT_EQ(a.currentStateName(), "Run");
  a.setBool("Jump", true);
  run(0.5f);
  EXPECT_EQ(a.currentStateName(), "InAir");
  // All three changes are made before the next step. With Y back at zero, X alone decides which
  // way the body moves once it has landed.
  a.setBool("Jump", false);
  a.setFloat("Y", 0.0f);
  a.setFloat("X", -1.0f);
  run(0.1f);
  EXPECT_EQ(a.currentStateName(), "StrafeLeft");
}

TEST_F(HeroAnimatorTest, FirstPersonShotsAndReloadsReturnToIdle) {
  Animator& a = model("animators/heroes/Scout_FPS0.json");
  a.setTrigger("Fire");
  run(0.05f);
  EXPECT_EQ(a.currentStateName(), "Fire");
  // Sent while the Fire state is still current, so this also checks that a reload can interrupt a
  // shot.
  a.setTrigger("Reload");
  run(0.05f);
  EXPECT_EQ(a.currentStateName(), "Reload");
  run(1.2f);
  EXPECT_EQ(a.currentStateName(), "Idle");

  Animator& fists = model("animators/heroes/Heavy_FPS1.json");
  // Set before the trigger so that the value is in place when the swing is chosen: 2 gives Swing2.
  fists.setInteger("Random", 2);
  fists.setTrigger("Fire");
  run(0.05f);
  EXPECT_EQ(fists.currentStateName(), "Swing2");
}

TEST_F(HeroAnimatorTest, TheGateRisesOnOpenAndTheClockPulsesOnAction) {
  GameObject& gate = world->createObject("Gate");
  gate.transform().setLocalPosition({5, 1, 0});
  Animator& g = gate.addComponent<Animator>();
  ASSERT_TRUE(g.setController("animators/props/GateOpen.json").ok());
  // A second without the trigger: the gate must stay exactly where it was placed, away from the
  // origin.
  run(1.0f);
  EXPECT_EQ(gate.transform().position(), Vec3(5, 1, 0));
  g.setTrigger("Open");
  run(2.0f);
  EXPECT_EQ(g.currentStateName(), "Open");
  // The gate rises by 4 from its height of 1, while the x of 5 it was placed with must survive the
  // clip.
  EXPECT_NEAR(gate.transform().position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(gate.transform().position().x, 5.0f, 1e-4f);

  GameObject& clock = world->createObject("TxtTime");
  Animator& c = clock.addComponent<Animator>();
  ASSERT_TRUE(c.setController("animators/ui/TimeAction.json").ok());
  c.setTrigger("Action");
  // Looks while the pulse is still large, 0.15 s after the trigger; by 0.65 s the scale must be
  // back to 1.
  run(0.15f);
  EXPECT_GT(clock.transform().localScale().x, 1.2f);
  run(0.5f);
  EXPECT_NEAR(clock.transform().localScale().x, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace skirmish

/*
 * Measures a physics step with ten moving heroes and their shots, and the rate of ray casts, both
 * in the same ring of pillars. The step benchmark moves everything first and then times only the
 * two physics calls, while the ray benchmark relies on the framework's clock. Objects are created
 * once before the loop and reused, so no pass pays for setup.
 */
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/engine.h"
#include "platform/physics.h"

namespace skirmish {
namespace {

// Fifty steps a second. The movement in the loop is scaled by it too, so speeds there read as
// units per second.
constexpr float kStep = 0.02f;

// An arena floor with a ring of pillars and crates.
void buildArena(World& world) {
  auto box = [&](const Vec3& at, const Vec3& size) {
    GameObject& o = world.createObject("Box");
    o.transform().setPosition(at);
    o.addComponent<BoxCollider>().setSize(size);
  };
  box(Vec3(0.0f, -0.5f, 0.0f), Vec3(100.0f, 1.0f, 100.0f));
  for (int i = 0; i < 40; ++i) {
    // 40 pillars at 0.157 radians make 6.28, one full turn, so the ring closes with even gaps.
    // Neighbours stand about 4.7 apart and are 2 wide.
    const float a = static_cast<float>(i) * 0.157f;
    box(Vec3(30.0f * std::cos(a), 1.5f, 30.0f * std::sin(a)), Vec3(2.0f, 3.0f, 2.0f));
  }
}

// Borrowed pointers to objects created in the world, so the world has to outlive them.
struct Hero {
  CapsuleMover* mover;
  GameObject* shot;
};

// Ten heroes walking in circles with a trigger hit zone each, each firing a shot that
// flies by its transform.
void BM_PhysicsStepTenHeroes(benchmark::State& state) {
  World world;
  world.setFixedDeltaTime(kStep);
  PhysicsWorld& physics = addPhysics(world);
  buildArena(world);
  std::vector<Hero> heroes;
  for (int i = 0; i < 10; ++i) {
    GameObject& o = world.createObject("Hero");
    o.transform().setPosition(Vec3(static_cast<float>(i) * 3.0f - 15.0f, 1.02f, 0.0f));
    auto& cc = o.addComponent<CapsuleMover>();
    // Parented to the hero, so the trigger follows it; the shot below has no parent and is moved
    // by hand.
    GameObject& zone = world.createObject("HitZone", &o.transform());
    auto& trigger = zone.addComponent<SphereCollider>();
    trigger.setRadius(0.8f);
    trigger.setTrigger(true);
    GameObject& shot = world.createObject("Shot");
    shot.addComponent<SphereCollider>().setRadius(0.1f);
    heroes.push_back({&cc, &shot});
  }
  // The loop calls the physics functions directly, so this is the one full world step the new
  // objects get.
  world.step(kStep);
  int frame = 0;
  double micros = 0.0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    ++frame;
    for (std::size_t i = 0; i < heroes.size(); ++i) {
      const float a = static_cast<float>(frame) * 0.05f + static_cast<float>(i);
      // 5 units a second is 0.1 a step, with 0.05 downwards to press the hero onto the floor. The
      // heading turns 0.05 radians a step, which gives a circle of radius 2.
      heroes[i].mover->move(Vec3(std::cos(a), -0.5f, std::sin(a)) * (5.0f * kStep));
      Transform& shot = heroes[i].shot->transform();
      // Every half second the shot returns to its hero, then flies on at 1.2 units a step,
      // covering 30 units before the next return.
      if (frame % 25 == 0) shot.setPosition(heroes[i].mover->transform().position() + Vec3(0.0f, 0.5f, 0.0f));
      shot.translate(Vec3(std::sin(a), 0.0f, std::cos(a)) * (60.0f * kStep), Space::World);
    }
    const auto start = std::chrono::steady_clock::now();
    physics.physicsStep(kStep);
    physics.afterPhysicsStep();
    micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    ++steps;
  }
  state.counters["step_us"] = micros / static_cast<double>(std::max<std::int64_t>(steps, 1));
}
BENCHMARK(BM_PhysicsStepTenHeroes);

void BM_RayCasts(benchmark::State& state) {
  World world;
  PhysicsWorld& physics = addPhysics(world);
  buildArena(world);
  RaycastHit hit;
  std::int64_t rays = 0;
  int hits = 0;
  for (auto _ : state) {
    // 628 rays of 0.01 radians sweep one full turn and then repeat. The slight downward slope
    // costs only 0.6 of height over the whole 60 units, so a ray starting at height 1 can meet
    // pillars but not the floor.
    const float a = static_cast<float>(rays % 628) * 0.01f;
    hits += physics.raycast(Vec3(0.0f, 1.0f, 0.0f), Vec3(std::cos(a), -0.01f, std::sin(a)), hit, 60.0f) ? 1 : 0;
    ++rays;
  }
  // Keeps the compiler from dropping the hit count, which nothing else reads.
  benchmark::DoNotOptimize(hits);
  state.counters["rays_per_second"] = benchmark::Counter(static_cast<double>(rays), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RayCasts);

}  // namespace
}  // namespace skirmish

/*
 * Fixes the order in which the engine calls components, by comparing a shared log with the exact
 * list of calls expected. The tests cover the frame order, enabling and hiding, delayed
 * destruction and handles to objects that are gone. A last test, with its own worlds, covers how
 * singletons replace or yield to each other. Most tests empty the log between steps, so each
 * comparison shows just the calls made since the one before.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace skirmish {
namespace {

using test::Recorder;

class LifecycleTest : public ::testing::Test {
 protected:
  // No physics steps unless a test asks: they would add fixed calls to every log.
  LifecycleTest() { world.setFixedDeltaTime(0.0f); }
  std::vector<std::string> log;  // outlives the world, whose end still makes destroy calls
  World world;

  Recorder& add(GameObject& o, const std::string& label, bool enabled = true) {
    // Built like a file would build it: created, configured, then placed.
    auto c = std::make_unique<Recorder>();
    // The log and label must be set before the component is placed, because placing it on an
    // active object calls awake and enable at once.
    c->log = &log;
    c->label = label;
    if (!enabled) c->setEnabled(false);
    return static_cast<Recorder&>(o.addComponent(std::move(c), "Recorder"));
  }
  // Hands over the calls so far and leaves the log empty for the next check.
  std::vector<std::string> take() { return std::exchange(log, {}); }
};

TEST_F(LifecycleTest, FrameOrder) {
  world.setFixedDeltaTime(1.0f / 60.0f);
  GameObject& o = world.createObject("o");
  add(o, "a");
  EXPECT_EQ(take(), (std::vector<std::string>{"a:awake", "a:enable"}));
  // Physics comes before starts within a frame, and this frame logs no fixed call for the
  // component that has yet to start. The next step, as long as one physics step, logs exactly one.
  world.step(1.0f / 60.0f);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:update", "a:late"}));
  world.step(1.0f / 60.0f);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:fixed", "a:update", "a:late"}));
}

TEST_F(LifecycleTest, CreatedDisabledStartsWhenFirstEnabled) {
  GameObject& o = world.createObject("o");
  // A disabled component still gets awake when placed, but neither enable nor start.
  Recorder& r = add(o, "a", false);
  world.step();
  EXPECT_EQ(take(), (std::vector<std::string>{"a:awake"}));
  r.setEnabled(true);
  world.step();
  EXPECT_EQ(take(), (std::vector<std::string>{"a:enable", "a:start", "a:update", "a:late"}));
  // Switching off and on between frames logs both calls, but start is not repeated.
  r.setEnabled(false);
  r.setEnabled(true);
  world.step();
  EXPECT_EQ(take(), (std::vector<std::string>{"a:disable", "a:enable", "a:update", "a:late"}));
}

TEST_F(LifecycleTest, HidingAParentDisablesTheSubtreeAndShowingWakesIt) {
  GameObject& p = world.createObject("p");
  p.setActive(false);
  GameObject& c = world.createObject("c", &p.transform());
  add(c, "c");
  world.step();
  EXPECT_TRUE(take().empty());  // nothing runs under a hidden parent, not even awake
  p.setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"c:awake", "c:enable"}));
  world.step();
  // Drops the calls of the first full frame, which this test does not look at.
  take();
  p.setActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"c:disable"}));
  // The child is hidden only through its parent; its own setting stays on, so showing the parent
  // brings it back.
  EXPECT_FALSE(c.activeInHierarchy());
  EXPECT_TRUE(c.activeSelf());
}

TEST_F(LifecycleTest, DestroyHappensAtTheEndOfTheFrameOrAfterADelay) {
  GameObject& o = world.createObject("o");
  GameObject& child = world.createObject("child", &o.transform());
  add(o, "o");
  Ref<GameObject> ref(o);
  Ref<GameObject> childRef(child);
  world.step();
  take();

  world.destroy(o, 0.5f);
  // One step is shorter than the half-second delay, so the object is still there afterwards.
  world.step();
  EXPECT_TRUE(ref.alive());
  world.runFor(0.5);
  EXPECT_TRUE(ref.destroyed());
  EXPECT_TRUE(childRef.destroyed());
  const auto calls = take();
  ASSERT_GE(calls.size(), 2u);
  // Only the last two calls are compared, because the number of updates before them depends on how
  // many frames runFor takes.
  EXPECT_EQ(calls[calls.size() - 2], "o:disable");
  EXPECT_EQ(calls.back(), "o:destroy");
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
  GameObject& o = world.createObject("o");
  Recorder& a = add(o, "a");
  add(o, "b");
  Ref<Recorder> aRef(a);
  world.step();
  take();
  // Component a is already out of the frame's update and late calls, but its disable and destroy
  // come at the end, after b has finished.
  world.destroy(a);
  world.step();
  EXPECT_TRUE(aRef.destroyed());
  EXPECT_EQ(o.components().size(), 1u);
  // A component asked to go skips the rest of its frame's calls.
  EXPECT_EQ(take(), (std::vector<std::string>{"b:update", "b:late", "a:disable", "a:destroy"}));
}

TEST_F(LifecycleTest, HandlesOfAReusedSlotDoNotMatch) {
  GameObject& o = world.createObject("o");
  Ref<GameObject> old(o);
  // Copied now, because the object is gone after the next step and may no longer be read.
  const auto slot = o.slot();
  world.destroy(o);
  // Destruction takes effect at the end of a frame, so without this step the slot would not be
  // free for the new object.
  world.step();
  GameObject& fresh = world.createObject("fresh");
  EXPECT_EQ(fresh.slot(), slot);  // the slot is reused, under a new generation
  EXPECT_TRUE(old.destroyed());
  EXPECT_EQ(old.get(), nullptr);
  EXPECT_TRUE(Ref<GameObject>(fresh).alive());
  // A handle that never pointed at anything counts as destroyed too.
  EXPECT_TRUE(Ref<GameObject>().destroyed());
}

// Claims the singleton role in awake and remembers the answer given at that moment. The policy is
// read there as well, so it has to be set before the component is placed.
class Solo : public Component {
 public:
  bool instance = false;
  SingletonPolicy policy = SingletonPolicy::ReplaceOlder;
  void awake() override { instance = world().claimSingleton(*this, policy); }
};

TEST(Singletons, ReplaceOlderOrKeepFirstAndNeverCrossWorlds) {
  World a;
  World b;
  GameObject& first = a.createObject("first");
  Solo& s1 = first.addComponent<Solo>();
  Ref<GameObject> firstRef(first);
  GameObject& second = a.createObject("second");
  Solo& s2 = second.addComponent<Solo>();
  // Both are true because the first won its claim before the second existed, and its stored answer
  // does not change when it is replaced.
  EXPECT_TRUE(s1.instance);
  EXPECT_TRUE(s2.instance);
  a.step();
  EXPECT_TRUE(firstRef.destroyed());  // the older one's object went
  EXPECT_EQ(a.singleton<Solo>(), &s2);
  EXPECT_EQ(b.singleton<Solo>(), nullptr);

  struct Keeper : Solo {
    // Set in the constructor because addComponent runs awake before it returns, too early for the
    // test to change the policy from outside.
    Keeper() { policy = SingletonPolicy::KeepFirst; }
  };
  GameObject& k1 = b.createObject("k1");
  Keeper& keep1 = k1.addComponent<Keeper>();
  GameObject& k2 = b.createObject("k2");
  Keeper& keep2 = k2.addComponent<Keeper>();
  b.step();
  EXPECT_TRUE(keep1.instance);
  EXPECT_FALSE(keep2.instance);
  EXPECT_EQ(b.singleton<Solo>(), &keep1);  // claimed as Solo by Solo::awake
}

}  // namespace
}  // namespace skirmish

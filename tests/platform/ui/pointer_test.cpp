/*
 * Feeds pointer and key events to a world with UI widgets and checks what the widgets make of
 * them. Events are queued on the world's InputState and reach the widgets in order at the next
 * step, so a test queues first, steps, then looks. Listeners count clicks, drags and releases.
 * Hiding a widget is the exception: it lets go at once, without a step.
 */
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace skirmish {
namespace {

using test::UiTest;

// A 200 x 200 joystick centred at (150, 150), a button at (500, 100), a drag area on the right.
class PointerTest : public UiTest {
 protected:
  PointerTest() {
    load(R"([{"name": "Stick", "position": [150, 150, 0],
              "components": [{"type": "RectTransform", "width": 200, "height": 200}, {"type": "Joystick", "handle": "Stick/Knob"}],
              "children": [{"name": "Knob"}]},
             {"name": "BtnJump", "position": [500, 100, 0],
              "components": [{"type": "RectTransform", "width": 80, "height": 80}, {"type": "Button"}]},
             {"name": "Look", "position": [900, 300, 0],
              "components": [{"type": "RectTransform", "width": 400, "height": 600}, {"type": "DragArea"}]}])");
    stick = ui::find<ui::Joystick>(*world, "Stick");
    // The listeners write to the fixture's own counters, so each test starts from zero with a new
    // fixture.
    ui::find<ui::Button>(*world, "BtnJump")->onClick.addListener([this] { ++jumps; });
    look = ui::find<ui::DragArea>(*world, "Look");
    look->onDrag.addListener([this](Vec2 d) { drags.push_back(d); });
    look->onPointerUp.addListener([this](Vec2) { ++releases; });
  }
  InputState& input() { return world->input(); }

  ui::Joystick* stick = nullptr;
  ui::DragArea* look = nullptr;
  int jumps = 0;
  int releases = 0;
  std::vector<Vec2> drags;
};

TEST_F(PointerTest, TheJoystickFollowsThePointerWithinItsRim) {
  input().pointerDown({200, 150});
  world->step();
  EXPECT_TRUE(stick->pressed());
  // The pointer is 50 right of the centre and the radius is 100, so the vector is 50 / 100 = 0.5
  // and the knob moves by 50.
  EXPECT_NEAR(stick->vector().x, 0.5f, 1e-5f);
  EXPECT_NEAR(stick->vector().y, 0.0f, 1e-5f);
  EXPECT_NEAR(world->find("Knob")->transform().localPosition().x, 50.0f, 1e-4f);

  input().pointerMove({150, 450});  // far above: clamped to the rim
  world->step();
  EXPECT_NEAR(stick->vector().y, 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(stick->vector()), 1.0f, 1e-5f);

  input().pointerUp({150, 450});
  world->step();
  EXPECT_FALSE(stick->pressed());
  EXPECT_EQ(stick->vector(), Vec2(0.0f));
}

TEST_F(PointerTest, AHiddenJoystickLetsGo) {
  input().pointerDown({100, 100});
  world->step();
  ASSERT_TRUE(stick->pressed());
  // No step follows: hiding alone must reset the stick, or a player would keep walking with a
  // stick no longer on screen.
  stick->gameObject().setActive(false);
  EXPECT_FALSE(stick->pressed());
  EXPECT_EQ(stick->vector(), Vec2(0.0f));
}

TEST_F(PointerTest, AButtonClicksOnlyWhenReleasedOverIt) {
  // Press and release fall into the same step, as a quick tap does, and must still make a click.
  // The release is off the centre but inside the 80 x 80 button.
  input().pointerDown({500, 100});
  input().pointerUp({510, 90});
  world->step();
  EXPECT_EQ(jumps, 1);
  input().pointerDown({500, 100});
  input().pointerMove({700, 100});
  input().pointerUp({700, 100});  // slid off before letting go
  world->step();
  EXPECT_EQ(jumps, 1);
  input().pointerDown({300, 400});  // on nothing
  input().pointerUp({300, 400});
  world->step();
  EXPECT_EQ(jumps, 1);
  EXPECT_FALSE(stick->pressed());
}

TEST_F(PointerTest, ADragAreaReportsDeltasAndAReleaseEvenWhenHidden) {
  input().pointerDown({900, 300});
  input().pointerMove({910, 305});
  input().pointerMove({930, 300});
  world->step();
  EXPECT_TRUE(look->pressed());
  // Each move is reported by itself and relative to the one before, not to the press: (910, 305)
  // to (930, 300) is (20, -5).
  EXPECT_EQ(drags, (std::vector<Vec2>{{10, 5}, {20, -5}}));
  look->gameObject().setActive(false);
  EXPECT_EQ(releases, 1);
  // The release was already reported when the area was hidden, so the real one must not report it
  // twice.
  input().pointerUp({930, 300});
  world->step();
  EXPECT_EQ(releases, 1);
}

TEST_F(PointerTest, TheTopmostUsableWidgetTakesThePress) {
  // Made after the loaded widgets and placed over the joystick's centre, so it is on top there.
  GameObject& over = world->createObject("Overlay");
  over.transform().setPosition({150, 150, 0});
  over.addComponent<ui::RectTransform>().setSize(50, 50);
  auto& overlay = over.addComponent<ui::Button>();
  int overlayClicks = 0;
  overlay.onClick.addListener([&] { ++overlayClicks; });
  input().pointerDown({150, 150});
  input().pointerUp({150, 150});
  world->step();
  EXPECT_EQ(overlayClicks, 1);
  EXPECT_FALSE(stick->pressed());

  // A button that cannot be used does not block the press; it falls through to the widget below.
  overlay.setInteractable(false);  // then the joystick below gets it
  input().pointerDown({150, 150});
  world->step();
  EXPECT_TRUE(stick->pressed());
}

// A pressed field takes what is typed, Backspace and Return; a press elsewhere ends its
// edit too, and an unpressed field takes nothing.
TEST_F(UiTest, APressedInputFieldTakesTheTypedText) {
  load(R"([{"name": "Name", "position": [300, 300, 0],
            "components": [{"type": "RectTransform", "width": 200, "height": 40}, {"type": "InputField"}]},
           {"name": "Other", "position": [300, 600, 0],
            "components": [{"type": "RectTransform", "width": 200, "height": 40}, {"type": "InputField"}]}])");
  auto* name = ui::find<ui::InputField>(*world, "Name");
  auto* other = ui::find<ui::InputField>(*world, "Other");
  std::vector<std::string> ends;
  name->onEndEdit.addListener([&](const std::string& t) { ends.push_back(t); });
  InputState& input = world->input();
  // No field is pressed yet, so this text is dropped and does not turn up in the field pressed
  // later.
  input.addTyped("ignored");
  world->step();
  EXPECT_EQ(name->text(), "");

  input.pointerDown({300, 300});
  input.pointerUp({300, 300});
  input.addTyped("Ann");
  world->step();
  // "Ann" plus "nx" is "Annnx", and Backspace takes the x. The next one leaves "Ann", and the "a"
  // before Return makes "Anna".
  input.addTyped("nx");
  input.pressKey("Backspace");
  input.releaseKey("Backspace");
  world->step();
  EXPECT_EQ(name->text(), "Annn") << "typed in order, then the last character rubbed out";
  input.pressKey("Backspace");
  input.releaseKey("Backspace");
  world->step();
  input.addTyped("a");
  input.pressKey("Return");
  input.releaseKey("Return");
  world->step();
  EXPECT_EQ(ends, std::vector<std::string>{"Anna"});
  // Return has ended the edit, so the field takes nothing more until it is pressed again.
  input.addTyped("x");
  world->step();
  EXPECT_EQ(name->text(), "Anna") << "the edit ended";

  input.pointerDown({300, 300});
  input.pointerUp({300, 300});
  world->step();
  input.pointerDown({300, 600});
  input.pointerUp({300, 600});
  // Queued after the press on Other in the same step, so it must go to Other and leave Name as it
  // was.
  input.addTyped("Bo");
  world->step();
  EXPECT_EQ(ends.size(), 2u) << "a press on another widget ends the edit";
  EXPECT_EQ(name->text(), "Anna");
  EXPECT_EQ(other->text(), "Bo");
}

}  // namespace
}  // namespace skirmish

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace skirmish {
namespace {

using test::MethodLog;
using test::UiTest;

class ButtonTest : public UiTest {
 protected:
  ButtonTest() {
    load(R"([{"name": "Canvas", "children": [
      {"name": "Manager", "components": [{"type": "MethodLog"}]},
      {"name": "BtnShop", "components": [{"type": "Button", "onClickTarget": "Canvas/Manager", "onClick": ["OpenShop"]}]},
      {"name": "TxtTime", "components": [{"type": "Text", "text": "Time 3:00", "fontSize": 30, "colour": [1, 0, 0, 1]}]}]}])");
    manager = world->find("Manager")->getComponent<MethodLog>();
    button = ui::find<ui::Button>(*world, "BtnShop");
    button->onClick.addListener([this] { ++clicks; });
  }
  MethodLog* manager = nullptr;
  ui::Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, PressRunsListenersThenTheSceneMethods) {
  EXPECT_TRUE(ui::press(*world, "BtnShop"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(manager->calls, (std::vector<std::string>{"OpenShop"}));
  EXPECT_EQ(ui::text(*world, "TxtTime"), "Time 3:00");
  EXPECT_FALSE(ui::press(*world, "TxtTime"));  // not a button
  EXPECT_FALSE(ui::press(*world, "Nobody"));
}

TEST_F(ButtonTest, AHiddenDisabledOrNonInteractableButtonDoesNothing) {
  struct Case {
    const char* what;
    std::function<void(bool)> set;  // true: make it unusable; false: undo
  };
  const std::vector<Case> cases = {
      {"hidden", [&](bool off) { button->gameObject().setActive(!off); }},
      {"parent hidden", [&](bool off) { world->find("Canvas", true)->setActive(!off); }},
      {"disabled", [&](bool off) { button->setEnabled(!off); }},
      {"not interactable", [&](bool off) { button->setInteractable(!off); }},
  };
  for (const Case& c : cases) {
    c.set(true);
    EXPECT_FALSE(ui::press(*world, "BtnShop")) << c.what;
    EXPECT_FALSE(button->click()) << c.what;
    c.set(false);
  }
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(manager->calls.empty());
  EXPECT_TRUE(ui::press(*world, "BtnShop"));
}

// A listener may remove itself or one after it (which then runs no more, as its owner may
// be gone) and add one (which runs from the next click on).
TEST_F(ButtonTest, ListenersMayChangeTheListWhileTheClickRuns) {
  std::uint64_t self = 0;
  std::uint64_t later = 0;
  int once = 0;
  int laterRuns = 0;
  int addedRuns = 0;
  self = button->onClick.addListener([&] {
    ++once;
    button->onClick.removeListener(self);
    button->onClick.removeListener(later);
    button->onClick.addListener([&] { ++addedRuns; });
  });
  later = button->onClick.addListener([&] { ++laterRuns; });
  ui::press(*world, "BtnShop");
  EXPECT_EQ(addedRuns, 0);
  EXPECT_EQ(button->onClick.listenerCount(), 2u);
  ui::press(*world, "BtnShop");
  EXPECT_EQ(once, 1);
  EXPECT_EQ(laterRuns, 0);
  EXPECT_EQ(addedRuns, 1);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ChangeHandlersRunOnlyOnRealChanges) {
  load(R"([{"name": "Volume", "components": [{"type": "Slider", "minValue": 0, "maxValue": 10, "value": 5}]},
           {"name": "Music", "components": [{"type": "Toggle", "isOn": true}]},
           {"name": "Quality", "components": [{"type": "Dropdown", "options": ["Low", "Medium", "High"], "value": 1}]}])");
  auto* slider = ui::find<ui::Slider>(*world, "Volume");
  auto* toggle = ui::find<ui::Toggle>(*world, "Music");
  auto* dropdown = ui::find<ui::Dropdown>(*world, "Quality");
  std::vector<float> values;
  std::vector<bool> states;
  std::vector<int> choices;
  slider->onValueChanged.addListener([&](float v) { values.push_back(v); });
  toggle->onValueChanged.addListener([&](bool on) { states.push_back(on); });
  dropdown->onValueChanged.addListener([&](int i) { choices.push_back(i); });

  slider->setValue(12.0f);  // clamped to 10
  slider->setValue(10.0f);  // no change
  slider->setValue(-1.0f);
  EXPECT_EQ(values, (std::vector<float>{10.0f, 0.0f}));

  EXPECT_TRUE(ui::press(*world, "Music"));
  toggle->setIsOn(false);  // already off
  toggle->setInteractable(false);
  EXPECT_FALSE(ui::press(*world, "Music"));
  EXPECT_EQ(states, (std::vector<bool>{false}));

  EXPECT_TRUE(dropdown->select(2));
  EXPECT_FALSE(dropdown->select(3));
  EXPECT_FALSE(dropdown->select(-1));
  EXPECT_EQ(dropdown->selectedText(), "High");
  dropdown->setOptions({"Low"});  // the value follows into the shorter list
  EXPECT_EQ(choices, (std::vector<int>{2, 0}));
  EXPECT_EQ(dropdown->selectedText(), "Low");
}

TEST_F(UiTest, BadWidgetSettingsFailTheLoad) {
  assets.write("scenes/build.json", R"(["S"])");
  for (const char* objects : {R"([{"name": "A", "components": [{"type": "Slider", "minValue": 2, "maxValue": 1}]}])",
                              R"([{"name": "A", "components": [{"type": "Dropdown", "options": ["x"], "value": 4}]}])",
                              R"([{"name": "A", "components": [{"type": "InputField", "characterLimit": -1}]}])",
                              R"([{"name": "A", "components": [{"type": "Button", "onClickTarget": "Nowhere"}]}])"}) {
    assets.write("scenes/S.json", std::string(R"({"name": "S", "objects": )") + objects + "}");
    EXPECT_FALSE(world->loadSceneNow(0).ok()) << objects;
  }
}

TEST_F(UiTest, AnInputFieldKeepsWholeCharactersWithinItsLimit) {
  load(
      R"([{"name": "InputName", "components": [{"type": "InputField", "characterLimit": 4, "placeholder": "Name"}]}])");
  auto* field = ui::find<ui::InputField>(*world, "InputName");
  std::vector<std::string> ended;
  field->onEndEdit.addListener([&](const std::string& t) { ended.push_back(t); });
  field->type("Zoë");
  field->type("ébc");  // "Zoëé" is four characters, six bytes
  EXPECT_EQ(field->text(), "Zoëé");
  field->backspace();
  EXPECT_EQ(field->text(), "Zoë");
  EXPECT_TRUE(field->endEdit());
  EXPECT_FALSE(field->endEdit());  // no edit in progress
  field->setInteractable(false);
  field->type("x");
  EXPECT_EQ(ui::text(*world, "InputName"), "Zoë");
  EXPECT_EQ(ended, (std::vector<std::string>{"Zoë"}));
}

TEST_F(UiTest, AScrollListStacksItsActiveItems) {
  load(R"([{"name": "List", "components": [{"type": "ScrollList", "content": "List/Content", "spacing": 10},
                                           {"type": "RectTransform", "width": 200, "height": 100}],
            "children": [{"name": "Content", "components": [{"type": "RectTransform"}], "children": [
              {"name": "A", "components": [{"type": "RectTransform", "width": 200, "height": 40}]},
              {"name": "B", "active": false, "components": [{"type": "RectTransform", "width": 200, "height": 40}]},
              {"name": "C", "components": [{"type": "RectTransform", "width": 180, "height": 60}]}]}]}])");
  auto* list = ui::find<ui::ScrollList>(*world, "List");
  list->relayout();
  EXPECT_EQ(list->itemCount(), 2);
  EXPECT_EQ(list->contentSize(), Vec2(200, 110));
  EXPECT_FLOAT_EQ(world->find("C")->transform().localPosition().y, -80.0f);  // below A and the gap
  EXPECT_FLOAT_EQ(world->find("Content")->getComponent<ui::RectTransform>()->height(), 110.0f);
}

}  // namespace
}  // namespace skirmish

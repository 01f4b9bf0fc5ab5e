#pragma once
// Screen widgets: components on plain objects of the world's hierarchy, so a hero template
// can carry a bar over its head, a widget can carry an animator or be turned about z, and
// showing or hiding a widget is its object's active flag. The renderer draws the same tree
// from the data kept here (position, size, colour, text, sprite, fill).
//
// Set-up: `ui::registerUiComponents(registry)` for scene files, `ui::addUi(world)` for
// pointer input. Tests and the autopilot work widgets by name: `ui::press(world, "BtnPlay")`,
// `ui::text(world, "TxtTime")`, `ui::find<ui::Slider>(world, "Volume")->setValue(0.5f)`.
//
// Widgets: RectTransform (size), Text, Image, Button, Toggle, Slider, InputField, Dropdown,
// ScrollList, Joystick, DragArea; each header documents its settings and calls. Change
// handlers are C++ listeners (`onClick.addListener(...)`); a Button may also name methods
// that its click invokes on a scene object's components.

#include "platform/ui/button.h"
#include "platform/ui/drag_area.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_list.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_queries.h"
#include "platform/ui/ui_system.h"

/*
 * Looks up widgets by object name and clicks or reads them directly, without pointer events.
 */
#include "platform/ui/ui_queries.h"

#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace skirmish::ui {

bool press(World& world, std::string_view name) {
  // The first kind found decides: on an object with both, a Button that refuses the click is not
  // followed by the Toggle.
  if (Button* b = find<Button>(world, name)) return b->click();
  if (Toggle* t = find<Toggle>(world, name)) return t->click();
  return false;
}

std::string text(World& world, std::string_view name) {
  if (Text* t = find<Text>(world, name)) return t->text();
  if (InputField* f = find<InputField>(world, name)) return f->text();
  return {};
}

bool shown(World& world, std::string_view name) { return world.find(name) != nullptr; }

}  // namespace skirmish::ui

/*
 * Loads a label's string, colour and font size from its settings, keeping the current values as
 * defaults.
 */
#include "platform/ui/text.h"

#include "platform/engine/assets.h"

namespace skirmish::ui {

void Text::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("text", text_);
  config.get("colour", colour_);
  int size = fontSize_;
  config.get("fontSize", size);
  if (size < 1) config.fail("fontSize", "must be at least 1");
  setFontSize(size);
}

}  // namespace skirmish::ui

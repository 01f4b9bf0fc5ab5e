#pragma once
// "InputField": a line of text the player types. Settings: {"type": "InputField", "text": "",
// "placeholder": "Enter name...", "characterLimit": 0 (none), "interactable": true}.
// The limit counts characters (UTF-8 code points), never cutting one in half.

#include <string>
#include <string_view>

#include "platform/ui/event.h"
#include "platform/ui/selectable.h"

namespace skirmish::ui {

class InputField final : public Selectable {
 public:
  void configure(ConfigReader& config) override;
  void onDisable() override;

  Event<const std::string&> onValueChanged;  // after each change of the text
  Event<const std::string&> onEndEdit;       // when the player finishes editing
  const std::string& text() const { return text_; }
  // From code: cut to the limit; notifies a change, never an end of edit.
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string text) { placeholder_ = std::move(text); }
  // 0: no limit.
  int characterLimit() const { return characterLimit_; }
  void setCharacterLimit(int limit);

  // The player's edits; ignored unless usable. Typing stops at the limit.
  bool focused() const { return focused_; }
  void focus();
  void type(std::string_view characters);
  void backspace();
  // Ends the edit (enter, or focus lost): runs onEndEdit with the text. False when not
  // being edited.
  bool endEdit();

  void pointerDown(Vec2 position) override;

 private:
  void changeTo(std::string text);

  std::string text_;
  std::string placeholder_;
  int characterLimit_ = 0;
  bool focused_ = false;
};

// UTF-8 helpers shared by text widgets: code points, and the longest whole prefix.
std::size_t codePointCount(std::string_view text);
std::string_view codePointPrefix(std::string_view text, std::size_t codePoints);

}  // namespace skirmish::ui

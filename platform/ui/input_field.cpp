/*
 * Edits a line of UTF-8 text by whole code points. Typing, backspace, setText and a new limit all
 * pass through changeTo, which cuts to the limit first and notifies only if the result differs, so
 * typing into a full field is silent.
 */
#include "platform/ui/input_field.h"

#include "platform/engine/assets.h"

namespace skirmish::ui {

namespace {
// Bytes after the first of a code point start with bits 10: 0xA9 & 0xC0 is 0x80, while the lead
// byte 0xC3 gives 0xC0.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t codePointCount(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += continuation(c) ? 0 : 1;
  return n;
}

std::string_view codePointPrefix(std::string_view text, std::size_t codePoints) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (continuation(text[i])) continue;
    // Cuts at the lead byte after the last wanted code point: for "éa" and 1 that is byte 2,
    // keeping both bytes of "é".
    if (seen == codePoints) return text.substr(0, i);
    ++seen;
  }
  return text;
}

void InputField::configure(ConfigReader& config) {
  Selectable::configure(config);
  config.get("placeholder", placeholder_);
  int limit = 0;
  config.get("characterLimit", limit);
  if (limit < 0) config.fail("characterLimit", "must not be negative");
  setCharacterLimit(limit);
  std::string text;
  config.get("text", text);
  text_ = std::string(characterLimit_ > 0 ? codePointPrefix(text, static_cast<std::size_t>(characterLimit_)) : text);
}

void InputField::onDisable() {
  Selectable::onDisable();
  // Hiding the field drops the focus without running onEndEdit.
  focused_ = false;
}

void InputField::changeTo(std::string text) {
  if (characterLimit_ > 0) text = std::string(codePointPrefix(text, static_cast<std::size_t>(characterLimit_)));
  if (text == text_) return;
  text_ = std::move(text);
  onValueChanged.invoke(text_);
}

void InputField::setText(std::string text) { changeTo(std::move(text)); }

void InputField::setCharacterLimit(int limit) {
  characterLimit_ = limit < 0 ? 0 : limit;
  changeTo(text_);
}

void InputField::focus() {
  if (usable()) focused_ = true;
}

void InputField::type(std::string_view characters) {
  if (!usable()) return;
  focused_ = true;
  changeTo(text_ + std::string(characters));
}

void InputField::backspace() {
  if (!usable() || text_.empty()) return;
  focused_ = true;
  changeTo(std::string(codePointPrefix(text_, codePointCount(text_) - 1)));
}

bool InputField::endEdit() {
  if (!focused_ || !usable()) return false;
  // Cleared before the listeners run, so one that calls endEdit() again gets false instead of
  // recursing.
  focused_ = false;
  onEndEdit.invoke(text_);
  return true;
}

void InputField::pointerDown(Vec2 position) {
  (void)position;
  focus();
}

}  // namespace skirmish::ui

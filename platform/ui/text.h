#pragma once
// "Text": a label. Settings: {"type": "Text", "text": "Respawn in ", "colour": [1, 1, 1, 1],
// "fontSize": 24}.

#include <string>

#include "common/math.h"
#include "platform/engine/component.h"

namespace skirmish::ui {

class Text final : public Component {
 public:
  void configure(ConfigReader& config) override;

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  // RGBA, each 0..1.
  const Vec4& colour() const { return colour_; }
  void setColour(const Vec4& colour) { colour_ = colour; }
  // Pixels; at least 1.
  int fontSize() const { return fontSize_; }
  void setFontSize(int size) { fontSize_ = size < 1 ? 1 : size; }

 private:
  std::string text_;
  Vec4 colour_{1.0f};
  int fontSize_ = 24;
};

}  // namespace skirmish::ui

#pragma once
// The login scene's loading bar: it fills at a jittery pace of its own (it does not follow
// the real loading) and hides its parent once nearly full. Needs an Image on its object.
// Settings: {"type": "LoadBarController"}.

#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class LoadBarController final : public Component {
 public:
  void awake() override;
  void update() override;

  float fill() const { return fill_; }

  static constexpr float kStartMax = 0.3f;  // the fill starts in [0, this)
  static constexpr float kFull = 0.98f;     // past this the bar hides

 private:
  Ref<ui::Image> image_;
  float fill_ = 0.0f;
};

}  // namespace skirmish

#pragma once
// The ring that fills while a hero picks something up. Whoever starts a pick-up sets
// `pickuping`, fills the ring and calls StartCheck; a pick-up still running after the
// check's wait is dropped. "ItemPickUp" {cicleFill, cicle}.

#include "platform/engine.h"

namespace skirmish {

namespace ui {
class Image;
}

class ItemPickUp : public Component {
 public:
  static constexpr float kCheckSeconds = 2.0f;

  void configure(ConfigReader& config) override;

  void Defaul();
  void StartCheck();

  Ref<ui::Image> cicleFill;
  Ref<GameObject> cicle;
  bool pickuping = false;

 private:
  Routine CheckAfterWait();
};

}  // namespace skirmish

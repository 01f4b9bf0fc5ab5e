#pragma once
// A stand-alone twin-stick test controller: one stick drives and turns the body, the
// other turns the gun and, while held, shoots balls at a fixed rate.

#include "platform/engine.h"

namespace skirmish {

class Rigidbody;
namespace ui {
class Joystick;
}

class Movement : public Component {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  void fixedUpdate() override;

  float speed = 5.0f;
  Ref<ui::Joystick> moveJoy;
  Ref<ui::Joystick> rotateJoy;
  Ref<GameObject> Gun;
  Ref<GameObject> bulletSpawn;
  TemplateRef bulletPrefab;
  float attck_rate = 0.2f;

 private:
  void turn(Transform& part, Vec2 stick, float dt) const;
  void shoot();

  Ref<Rigidbody> body_;
  double delay_ = 0.0;
};

}  // namespace skirmish

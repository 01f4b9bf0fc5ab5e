#pragma once
// One button of the HUD's dance panel: a dance the player owns, by name and picture. A
// click starts the dance on the local hero and frees the camera rig, so the player can
// turn around the dancer.

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class DanceButton : public Component {
 public:
  void configure(ConfigReader& config) override;
  // "_Dance" (the button's own click).
  bool invokeMethod(std::string_view method) override;

  // Shows the name and the picture "Sprites/dance/<avtPath>" (the dance's item id).
  void SetButton(const std::string& nameDance, int id, const std::string& avtPath);
  // Nothing unless the local hero is alive.
  void _Dance();

  Ref<ui::Text> txtNameDance;
  Ref<ui::Image> avtDance;
  int idDance = 0;
};

}  // namespace skirmish

#pragma once
// The bar over a hero's head as the hero record uses it: the health fill takes the
// colour of the hero's team. The match's floating bar (UIOnHealthController) builds on
// it and also turns it to face the camera.

#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class HeadBar : public Component {
 public:
  // "fillHealth": the fill image; "fillColor": one RGBA colour per team,
  // [[r, g, b, a], [r, g, b, a]].
  void configure(ConfigReader& config) override;

  // Paints the fill in `fillColor[team]`; a team without a colour keeps the fill as it is.
  void SetTeam(int team);

  Ref<ui::Image> fillHealth;
  std::vector<Vec4> fillColor;
};

}  // namespace skirmish

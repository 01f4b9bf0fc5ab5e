#pragma once
// "UIOnHealthController": the health bar floating over a hero. After each frame's updates
// it turns to look along the arena camera's forward axis, so every bar faces the way the
// player looks; without that camera it keeps its rotation.
//
// Settings: {"type": "UIOnHealthController", "fillHealth": "Bar/Fill",
// "fillColor": [[0.9, 0.15, 0.15, 1], [0.15, 0.35, 0.9, 1]], "uiLook": "." (default: its own object)}.

#include "heroes/head_bar.h"

namespace skirmish {

class UIOnHealthController : public HeadBar {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  // Faces the arena's camera unless given one.
  void start() override;
  void lateUpdate() override;

  Ref<GameObject> camera;  // the arena's camera (ArenaManager::camera)
  Ref<GameObject> uiLook;  // what turns: the bar
};

}  // namespace skirmish

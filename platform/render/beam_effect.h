#pragma once
// "BeamEffect": a line drawn from its object's position to an end point (a heal beam, a
// tether). Switched on it grows from its origin to full length, then follows the end point
// wherever that moves; asked to fade, it keeps showing for a delay and then fades out.
// The drawn line and its opacity are state the renderer reads every frame and tests check.
//
// Settings: {"type": "BeamEffect", "width": 0.08, "growSeconds": 0.15, "fadeDelay": 0.2,
//            "fadeSeconds": 0.3, "materials": ["Beam_Red"]}
// Times are in game seconds (they follow the time scale); an object that is hidden keeps
// its beam's state frozen until it shows again.

#include <string>
#include <vector>

#include "common/math.h"
#include "platform/engine/component.h"

namespace skirmish {

class BeamEffect final : public Component {
 public:
  enum class Phase {
    Off,        // draws nothing
    On,         // growing, or at full length
    FadeDelay,  // still fully drawn, fading soon
    Fading,     // opacity going down to 0
  };

  void configure(ConfigReader& config) override;
  void update() override;
  void lateUpdate() override;

  // Shows the beam at full opacity. From off it grows again from zero length; a pending or
  // running fade is cancelled and the beam keeps its length. Cheap; no allocation.
  void switchOn();
  // The world point the beam reaches for. Kept until set again, also while off.
  void setEndPoint(const Vec3& point);
  // Recomputes the drawn line now from the origin's current position, the end point and
  // the growth. The beam also redraws itself after each frame's animation, so a moving
  // origin stays attached.
  void redraw();
  // Fades out: after `fadeDelay` seconds the opacity falls to 0 over `fadeSeconds`, then
  // the beam is off. Nothing when off or already fading (the first timer holds).
  void fadeOut();

  Phase phase() const { return phase_; }
  // On or fading: something is drawn.
  bool showing() const { return phase_ != Phase::Off; }
  // 1 while on and during the fade delay, then down to 0.
  float opacity() const { return opacity_; }
  // Share of the full length drawn, 0..1.
  float growth() const { return growth_; }
  // The drawn line in world space: from the origin to origin + growth × (end point − origin).
  const Vec3& start() const { return start_; }
  const Vec3& end() const { return end_; }
  const Vec3& endPoint() const { return endPoint_; }

  // Line width in world units (> 0).
  float width() const { return width_; }
  // The material set the renderer draws with; the owner swaps sets (team colours).
  const std::vector<std::string>& materials() const { return materials_; }
  void setMaterials(const std::vector<std::string>& materials) { materials_ = materials; }

  float growSeconds() const { return growSeconds_; }
  float fadeDelay() const { return fadeDelay_; }
  float fadeSeconds() const { return fadeSeconds_; }

 private:
  void advance(float dt);

  Phase phase_ = Phase::Off;
  float width_ = 0.08f;
  float growSeconds_ = 0.15f;
  float fadeDelay_ = 0.2f;
  float fadeSeconds_ = 0.3f;
  float growth_ = 0.0f;
  float opacity_ = 0.0f;
  float fadeClock_ = 0.0f;
  Vec3 endPoint_{0.0f};
  Vec3 start_{0.0f};
  Vec3 end_{0.0f};
  std::vector<std::string> materials_;
};

}  // namespace skirmish

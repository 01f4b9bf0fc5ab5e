#pragma once
// A capsule mover for heroes: not pushed by the simulation, moved only by `move` (or by
// setting its transform, which teleports it). It stands upright on the object's Y axis.
// Scene type "CharacterController" {center, radius, height, stepOffset, slopeLimit,
// skinWidth}. Other colliders see it as a solid capsule (ray casts, triggers, overlaps,
// dynamic bodies bounce off it).

#include <cstdint>

#include "platform/physics/collider.h"

namespace skirmish {

// Which sides of the capsule touched something during the last move.
enum CollisionFlags : std::uint8_t {
  kCollidedNone = 0,
  kCollidedSides = 1,
  kCollidedAbove = 2,
  kCollidedBelow = 4,
};

class CapsuleMover final : public Collider {
 public:
  CapsuleMover();

  float radius() const { return radius_; }
  void setRadius(float radius);
  // End to end, caps included.
  float height() const { return height_; }
  void setHeight(float height);
  // Highest ledge climbed without a jump, in units (0 climbs nothing).
  float stepOffset() const { return stepOffset_; }
  void setStepOffset(float offset) { stepOffset_ = offset < 0.0f ? 0.0f : offset; }
  // Steepest walkable ground, degrees from flat (0..90). Steeper ground is a wall.
  float slopeLimit() const { return slopeLimit_; }
  void setSlopeLimit(float degrees);
  // The gap kept between the capsule and what it touches, in units.
  float skinWidth() const { return skinWidth_; }
  void setSkinWidth(float width) { skinWidth_ = width > 0.0f ? width : 0.001f; }

  // Moves by `displacement` (world units) against solid colliders of layers that collide
  // with the object's layer, skipping triggers and the object's own hierarchy: slides
  // along walls and floors, climbs steps up to `stepOffset`, never passes through solid
  // geometry however long the move. Returns the flags of this move (also kept for
  // `collisionFlags`). Does nothing (returns none) while disabled or outside a physics
  // world. Costs a few shape sweeps; allocates nothing.
  std::uint8_t move(const Vec3& displacement);
  std::uint8_t collisionFlags() const { return flags_; }
  // Touched walkable ground during the last move.
  bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
  // Velocity of the last move (displacement actually made / frame time), units/s.
  const Vec3& velocity() const { return velocity_; }

  void configure(ConfigReader& config) override;

 protected:
  ColliderShape shapeFor(const Vec3& scale) const override;

 private:
  struct Slide;
  Vec3 slide(Vec3 position, const Vec3& motion, bool grounded, int& flags, const Slide& s) const;
  Vec3 stepDown(Vec3 position, float distance, int& flags, bool& walkable, const Slide& s) const;
  Vec3 depenetrate(Vec3 position, const Slide& s) const;

  float radius_ = 0.5f;
  float height_ = 2.0f;
  float stepOffset_ = 0.3f;
  float slopeLimit_ = 45.0f;
  float skinWidth_ = 0.02f;
  std::uint8_t flags_ = kCollidedNone;
  Vec3 velocity_{0.0f};
};

}  // namespace skirmish

#pragma once
// The pose of an object and its place in the hierarchy. Local values are stored; world
// values are composed from the parents on every read (hierarchies here are shallow).

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/math.h"

namespace skirmish {

class GameObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    touch();
  }
  void setLocalRotation(const Quat& r) {
    localRotation_ = glm::normalize(r);
    touch();
  }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    touch();
  }
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  // Product of the scales up the chain (exact without rotated non-uniform parents).
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& r);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
  void setPositionAndRotation(const Vec3& p, const Quat& r);

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  // Local space of this transform to world space and back.
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  void translate(const Vec3& delta, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  // Turns forward towards `target` (world point) keeping `up` as close as possible.
  void lookAt(const Vec3& target, const Vec3& up = kUp);

  // Hierarchy. With keepWorldPose the object stays where it is in the world and its local
  // pose changes; without, the local pose is kept and it moves with its new parent.
  // A parent that is this object or one of its descendants is refused (returns false).
  bool setParent(Transform* parent, bool keepWorldPose = true);
  Transform* parent() const { return parent_; }
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform& child(int i) const { return *children_.at(static_cast<std::size_t>(i)); }
  const std::vector<Transform*>& children() const { return children_; }
  // A direct child by name, or a path "a/b/c" below this transform; null when missing.
  Transform* find(std::string_view path) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  bool isChildOf(const Transform& ancestor) const;

  // The world's pose clock when this local pose or parent last changed.
  std::uint64_t poseStamp() const { return stamp_; }
  // Whether this world pose may differ from what it was at pose clock `stamp` (this or a
  // parent changed since).
  bool movedSince(std::uint64_t stamp) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
      if (t->stamp_ > stamp) return true;
    }
    return false;
  }

 private:
  friend class World;
  void detachChild(Transform* child);
  void touch();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  std::uint64_t stamp_ = 0;
};

}  // namespace skirmish

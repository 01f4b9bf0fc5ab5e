#include "platform/engine/transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace skirmish {

namespace {
Mat4 trs(const Vec3& p, const Quat& r, const Vec3& s) {
  return glm::translate(Mat4(1.0f), p) * glm::mat4_cast(r) * glm::scale(Mat4(1.0f), s);
}
}  // namespace

Vec3 Transform::position() const {
  if (parent_ == nullptr) return localPosition_;
  return parent_->transformPoint(localPosition_);
}

Quat Transform::rotation() const {
  if (parent_ == nullptr) return localRotation_;
  return parent_->rotation() * localRotation_;
}

Vec3 Transform::lossyScale() const {
  if (parent_ == nullptr) return localScale_;
  return parent_->lossyScale() * localScale_;
}

void Transform::setPosition(const Vec3& p) {
  localPosition_ = parent_ == nullptr ? p : parent_->inverseTransformPoint(p);
}

void Transform::setRotation(const Quat& r) {
  const Quat n = glm::normalize(r);
  localRotation_ = parent_ == nullptr ? n : glm::normalize(glm::inverse(parent_->rotation()) * n);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& r) {
  setPosition(p);
  setRotation(r);
}

Mat4 Transform::localToWorld() const {
  const Mat4 local = trs(localPosition_, localRotation_, localScale_);
  return parent_ == nullptr ? local : parent_->localToWorld() * local;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  return Vec3(worldToLocal() * Vec4(p, 1.0f));
}

void Transform::translate(const Vec3& delta, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  const Quat q = angleAxis(degrees, axis);
  if (space == Space::Self) {
    setLocalRotation(localRotation_ * q);
  } else {
    setRotation(q * rotation());
  }
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
  const Quat q = quatFromEuler(eulerDegrees);
  if (space == Space::Self) {
    setLocalRotation(localRotation_ * q);
  } else {
    setRotation(q * rotation());
  }
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat q = angleAxis(degrees, axis);
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
  const Vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  setRotation(lookRotation(dir, up));
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

bool Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return true;
  if (parent != nullptr && parent->isChildOf(*this)) return false;
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  Transform* old = parent_;
  if (old != nullptr) old->detachChild(this);
  parent_ = parent;
  if (parent != nullptr) parent->children_.push_back(this);
  if (keepWorldPose) {
    setPosition(worldPos);
    setRotation(worldRot);
    const Vec3 ps = parent != nullptr ? parent->lossyScale() : Vec3(1.0f);
    localScale_ = Vec3(ps.x != 0.0f ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0.0f ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0.0f ? worldScale.z / ps.z : worldScale.z);
  }
  owner_->world().objectReparented(*owner_, old);
  return true;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return *t;
}

Transform* Transform::find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const auto cut = path.find('/');
    const std::string_view part = path.substr(0, cut);
    const Transform* next = nullptr;
    for (Transform* c : at->children_) {
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
    path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
  }
  return const_cast<Transform*>(at);
}

int Transform::siblingIndex() const {
  if (parent_ == nullptr) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
  if (parent_ == nullptr) return;
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(s.size())));
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void Transform::detachChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

}  // namespace skirmish

/*
 * Composes an object's world pose from the local values stored along its parent chain, and
 * converts world values back to local ones when they are written. Reads walk up parent_ on every
 * call and cache nothing, so a change to a parent shows in its children at once. Pose writes end
 * in touch(), which stamps the changed transform from the world's pose clock. Reparenting edits
 * both child lists here and then tells the World, which keeps the root list and the active state
 * in step.
 */
#include "platform/engine/transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace skirmish {

namespace {
// Scale acts first, then rotation, then translation, the same order transformPoint applies by
// hand.
Mat4 trs(const Vec3& p, const Quat& r, const Vec3& s) {
  return glm::translate(Mat4(1.0f), p) * glm::mat4_cast(r) * glm::scale(Mat4(1.0f), s);
}
}  // namespace

// World values walk up the parents applying each local pose, without building matrices:
// bones sit deep and the aim solver reads them many times a frame.
Vec3 Transform::position() const {
  return parent_ == nullptr ? localPosition_ : parent_->transformPoint(localPosition_);
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (const Transform* t = parent_; t != nullptr; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* t = parent_; t != nullptr; t = t->parent_) s *= t->localScale_;
  return s;
}

void Transform::setPosition(const Vec3& p) {
  localPosition_ = parent_ == nullptr ? p : parent_->inverseTransformPoint(p);
  touch();
}

void Transform::setRotation(const Quat& r) {
  const Quat n = glm::normalize(r);
  // World rotation is parent * local, so the local part is inverse(parent) * world.
  localRotation_ = parent_ == nullptr ? n : glm::normalize(glm::inverse(parent_->rotation()) * n);
  touch();
}

// Stamps this transform alone. Children need no visit, because movedSince walks up and finds the
// newer stamp on the parent.
void Transform::touch() {
  if (owner_->inWorld()) stamp_ = owner_->world().nextPoseStamp();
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

Vec3 Transform::transformPoint(const Vec3& p) const {
  Vec3 v = p;
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    v = t->localRotation_ * (t->localScale_ * v) + t->localPosition_;
  }
  return v;
}

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  // Undo the chain from the root down; hierarchies deeper than the buffer take the
  // matrix path.
  constexpr int kMaxDepth = 32;
  const Transform* chain[kMaxDepth];
  int depth = 0;
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    // A chain of exactly 32 transforms still fits; the 33rd switches to inverting the whole
    // matrix.
    if (depth == kMaxDepth) return Vec3(worldToLocal() * Vec4(p, 1.0f));
    chain[depth++] = t;
  }
  Vec3 v = p;
  for (int i = depth - 1; i >= 0; --i) {
    const Transform* t = chain[i];
    v = glm::inverse(t->localRotation_) * (v - t->localPosition_);
    // A zero scale flattened this axis, so the original coordinate is lost; 0 stands in for a
    // division that would give infinity or NaN.
    v = Vec3(t->localScale_.x != 0.0f ? v.x / t->localScale_.x : 0.0f,
             t->localScale_.y != 0.0f ? v.y / t->localScale_.y : 0.0f,
             t->localScale_.z != 0.0f ? v.z / t->localScale_.z : 0.0f);
  }
  return v;
}

void Transform::translate(const Vec3& delta, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  const Quat q = angleAxis(degrees, axis);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world case multiplies on the
    // left.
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

// Swings the offset from the point, then turns the object by the same amount. With point (1,0,0),
// position (3,0,0) and 180 degrees about y, the offset (2,0,0) becomes (-2,0,0) and the object
// lands at (-1,0,0).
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
  // A cycle would make every walk up parent_ endless. isChildOf starts at the transform itself, so
  // this also refuses parenting to itself.
  if (parent != nullptr && parent->isChildOf(*this)) return false;
  // The world values have to be read before parent_ changes, since they are computed through it.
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
    // A world scale of 2 under a parent scale of 4 gives a local scale of 0.5. Where the parent's
    // axis is zero, the world value is kept.
    const Vec3 ps = parent != nullptr ? parent->lossyScale() : Vec3(1.0f);
    localScale_ =
        Vec3(ps.x != 0.0f ? worldScale.x / ps.x : worldScale.x, ps.y != 0.0f ? worldScale.y / ps.y : worldScale.y,
             ps.z != 0.0f ? worldScale.z / ps.z : worldScale.z);
  }
  touch();
  owner_->world().objectReparented(*owner_, old);
  return true;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return *t;
}

// Follows the first child whose name matches at each level, without backtracking to a later
// namesake. An empty path returns this transform, and so does the end of "a/" return a.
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
  // Clamped after the removal, so the index counts places among the remaining siblings: with four
  // children, 9 becomes 3, the end.
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(s.size())));
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void Transform::detachChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

}  // namespace skirmish

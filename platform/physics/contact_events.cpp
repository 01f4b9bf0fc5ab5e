/*
 * Keeps sorted lists of collider pairs for the last step and the step being gathered, and turns
 * their differences into events. A step must run beginStep, then the add calls, then endStep,
 * which queues the events and makes the new lists the current ones. deliver drains that queue
 * later, while colliderRemoved edits the lists and makes its exit calls at once. Both routes end
 * in call, which passes an event to the components on the collider's object and on its body's
 * object. Handlers can destroy or disable things, so handles and overlaps are checked again
 * between calls.
 */
#include "platform/physics/contact_events.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace skirmish {

// The lower serial goes first, so both orders of a pair give the same key. Swapping the sides
// flips the normal, which must stay the one on `Pair::a`. With serials 7 and 3 and normal (0, 1,
// 0), the key is (3, 7) and the normal (0, -1, 0).
ContactEvents::Pair ContactEvents::makePair(Collider& a, Collider& b, const Vec3& point, const Vec3& normalOnA) {
  Pair p;
  if (a.serial_ <= b.serial_) {
    p = Pair{a.serial_, b.serial_, Ref<Collider>(a), Ref<Collider>(b), point, normalOnA};
  } else {
    p = Pair{b.serial_, a.serial_, Ref<Collider>(b), Ref<Collider>(a), point, -normalOnA};
  }
  return p;
}

void ContactEvents::normalize(std::vector<Pair>& pairs) {
  // The first report of a pair (its first contact point) is the one kept. Ordered by report
  // too rather than sorted stably: a stable sort takes a heap buffer every step.
  std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
    if (x.first != y.first || x.second != y.second) return x < y;
    return x.report < y.report;
  });
  // unique keeps the first entry of each run of equal keys, which the sort made the earliest
  // report. Reports (3,7) #1, (3,7) #2, (1,4) #3 end as (1,4) #3, (3,7) #1.
  pairs.erase(std::unique(pairs.begin(), pairs.end(),
                          [](const Pair& x, const Pair& y) { return x.first == y.first && x.second == y.second; }),
              pairs.end());
}

void ContactEvents::beginStep() {
  // After the swap in endStep these hold the pairs of an older step. Clearing drops them but keeps
  // the buffers for reuse.
  nextOverlaps_.clear();
  nextTouches_.clear();
}

void ContactEvents::addOverlap(Collider& a, Collider& b) {
  if (&a == &b) return;
  // Overlaps carry no point or normal; call reads those only for Collide.
  nextOverlaps_.push_back(makePair(a, b, Vec3(0.0f), Vec3(0.0f)));
  nextOverlaps_.back().report = static_cast<std::uint32_t>(nextOverlaps_.size());
}

void ContactEvents::addTouch(Collider& a, Collider& b, const Vec3& point, const Vec3& normalOnA) {
  if (&a == &b) return;
  nextTouches_.push_back(makePair(a, b, point, normalOnA));
  nextTouches_.back().report = static_cast<std::uint32_t>(nextTouches_.size());
}

void ContactEvents::endStep() {
  normalize(nextOverlaps_);
  normalize(nextTouches_);
  // Merge walk over two sorted lists: enter, stay, exit.
  auto o = overlaps_.begin();
  auto n = nextOverlaps_.begin();
  // Last {(1,2), (3,4)} against new {(3,4), (5,6)} queues Exit (1,2), Stay (3,4), Enter (5,6).
  // Both lists must be sorted and free of duplicates, or one pair could give several events.
  while (o != overlaps_.end() || n != nextOverlaps_.end()) {
    if (n == nextOverlaps_.end() || (o != overlaps_.end() && *o < *n)) {
      queued_.push_back({Kind::Exit, *o++});
    } else if (o == overlaps_.end() || *n < *o) {
      queued_.push_back({Kind::Enter, *n++});
    } else {
      queued_.push_back({Kind::Stay, *n++});
      ++o;
    }
  }
  // From here stillOverlapping answers for the step just finished, which is what deliver has to
  // check against.
  overlaps_.swap(nextOverlaps_);
  for (const Pair& p : nextTouches_) {
    // Only a pair that was not touching in the last step is queued, so a lasting contact gives one
    // call. The search relies on touches_ having been sorted when it was gathered.
    if (!std::binary_search(touches_.begin(), touches_.end(), p)) queued_.push_back({Kind::Collide, p});
  }
  touches_.swap(nextTouches_);
}

bool ContactEvents::stillOverlapping(const Pair& p) const {
  // Needs overlaps_ sorted by key; the erase in colliderRemoved keeps that order.
  return std::binary_search(overlaps_.begin(), overlaps_.end(), p);
}

void ContactEvents::deliver() {
  delivering_.clear();
  // Leaves queued_ empty and walks a separate list. If a handler calls clear(), this list stays
  // intact, but the emptied overlaps_ then stops the remaining enters and stays.
  delivering_.swap(queued_);
  for (const Event& e : delivering_) {
    Collider* a = e.pair.a.get();
    Collider* b = e.pair.b.get();
    if (a == nullptr || b == nullptr) continue;
    // An enter or stay whose pair ended during earlier calls (a collider was switched
    // off) already had its exit; an exit must not be repeated by a later removal either.
    if ((e.kind == Kind::Enter || e.kind == Kind::Stay) && !stillOverlapping(e.pair)) continue;
    call(e.kind, *a, *b, e.pair.point, e.pair.normal);
    // The first side's handlers may have destroyed either collider or ended the overlap, so
    // everything is looked up again before the second side is called.
    a = e.pair.a.get();
    b = e.pair.b.get();
    if (a == nullptr || b == nullptr) continue;
    if ((e.kind == Kind::Enter || e.kind == Kind::Stay) && !stillOverlapping(e.pair)) continue;
    call(e.kind, *b, *a, e.pair.point, -e.pair.normal);
  }
  delivering_.clear();
}

void ContactEvents::colliderRemoved(Collider& collider) {
  const std::uint64_t serial = collider.serial_;
  auto involves = [serial](const Pair& p) { return p.first == serial || p.second == serial; };
  // Touches go without a call, as there is no event kind for the end of a contact.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(), involves), touches_.end());
  // Taken out before any call, so a call that switches something off sees the pair gone.
  std::vector<Pair> removed;
  // The scratch buffer moves into a local. An exit handler that removes another collider re-enters
  // this method, and it must not clear the list being walked here.
  removed.swap(removedScratch_);
  removed.clear();
  for (const Pair& p : overlaps_) {
    if (involves(p)) removed.push_back(p);
  }
  overlaps_.erase(std::remove_if(overlaps_.begin(), overlaps_.end(), involves), overlaps_.end());
  for (const Pair& p : removed) {
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (a != nullptr && b != nullptr) call(Kind::Exit, *a, *b, p.point, p.normal);
    a = p.a.get();
    b = p.b.get();
    if (a != nullptr && b != nullptr) call(Kind::Exit, *b, *a, p.point, -p.normal);
  }
  removed.clear();
  // Hands the buffer back, unless a nested removal already left one at least as large.
  if (removedScratch_.capacity() < removed.capacity()) removedScratch_.swap(removed);
}

void ContactEvents::clear() {
  overlaps_.clear();
  nextOverlaps_.clear();
  touches_.clear();
  nextTouches_.clear();
  queued_.clear();
}

void ContactEvents::call(Kind kind, Collider& self, Collider& other, const Vec3& point, const Vec3& normal) {
  // Each nesting depth has its own list, so a nested call cannot overwrite the receivers of the
  // call it runs in.
  if (receivers_.size() <= depth_) receivers_.resize(depth_ + 1);
  std::vector<Ref<Component>>& receivers = receivers_[depth_];
  receivers.clear();
  auto collect = [&receivers, kind](const GameObject& o) {
    for (const auto& c : o.components()) {
      // Stay goes only to components that ask for it. The list is complete before the first
      // handler runs, so a component added by a handler does not get this event.
      if (kind != Kind::Stay || c->handlesTriggerStay()) receivers.emplace_back(c.get());
    }
  };
  collect(self.gameObject());
  // A body on the collider's own object is skipped here, or its components would be called twice.
  if (Rigidbody* body = self.attachedRigidbody(); body != nullptr && &body->gameObject() != &self.gameObject()) {
    collect(body->gameObject());
  }
  Collision collision;
  if (kind == Kind::Collide) {
    collision.collider = &other;
    collision.rigidbody = other.attachedRigidbody();
    collision.point = point;
    collision.normal = normal;
  }
  ++depth_;
  const Ref<Collider> otherRef(other);
  // The list is indexed afresh on each pass: a nested call may grow receivers_ and move its
  // elements, which would leave `receivers` dangling.
  for (std::size_t i = 0; i < receivers_[depth_ - 1].size(); ++i) {
    Component* c = receivers_[depth_ - 1][i].get();
    Collider* o = otherRef.get();
    // Checked before each handler, since an earlier one may have destroyed the other collider or
    // disabled a component further down the list.
    if (c == nullptr || o == nullptr || !c->isActiveAndEnabled()) continue;
    switch (kind) {
      case Kind::Enter:
        c->onTriggerEnter(*o);
        break;
      case Kind::Stay:
        c->onTriggerStay(*o);
        break;
      case Kind::Exit:
        c->onTriggerExit(*o);
        break;
      case Kind::Collide:
        c->onCollisionEnter(collision);
        break;
    }
  }
  --depth_;
}

}  // namespace skirmish

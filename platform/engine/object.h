#pragma once
// Identity of everything that lives in a world (objects and components), and the handles
// game code keeps across frames instead of pointers.

#include <cstdint>

namespace skirmish {

class World;

// Base of GameObject and Component. A world gives each a slot; a handle names the slot
// and its generation, so a handle to something destroyed finds nothing.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  World& world() const { return *world_; }
  bool inWorld() const { return world_ != nullptr; }
  // Stable for the object's life; never reused within a world while any handle could
  // still match (the generation changes with every reuse of the slot).
  std::uint32_t slot() const { return slot_; }
  std::uint32_t generation() const { return generation_; }
  // Destroy was asked for; the object still works until the destroy happens.
  bool destroyRequested() const { return destroyRequested_; }

 private:
  friend class World;
  World* world_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
  bool destroyRequested_ = false;
};

// Resolves a slot to the object living there, or null. Defined by the world.
Object* resolveObject(const World* world, std::uint32_t slot, std::uint32_t generation);

// A handle: index plus generation; the default handle names nothing. Every use may find
// nothing, so test it (`if (auto* c = ref.get())`). Copyable, comparable, cheap.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* obj)  // NOLINT: a pointer to a live object converts to its handle
  {
    if (obj != nullptr) {
      world_ = &obj->world();
      slot_ = obj->slot();
      generation_ = obj->generation();
    }
  }
  Ref(T& obj) : Ref(&obj) {}  // NOLINT

  // The object, or null once it was destroyed (or for the default handle).
  T* get() const {
    if (world_ == nullptr) return nullptr;
    return static_cast<T*>(resolveObject(world_, slot_, generation_));
  }
  bool alive() const { return get() != nullptr; }
  // True for a handle whose object is gone. The default handle is "destroyed" too.
  bool destroyed() const { return !alive(); }
  explicit operator bool() const { return alive(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  bool empty() const { return world_ == nullptr; }

  // Same slot and generation: the same object, alive or not.
  friend bool operator==(const Ref& a, const Ref& b) {
    return a.world_ == b.world_ && a.slot_ == b.slot_ && a.generation_ == b.generation_;
  }

  template <class U>
  Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

 private:
  const World* world_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace skirmish

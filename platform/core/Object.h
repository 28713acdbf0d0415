#pragma once
// Engine objects (scene objects and components) and the weak handles that refer to them.
#include <cstdint>
#include <type_traits>

namespace tt {

/// Base of everything a Ref can point at. Each live Object owns one slot of a process-wide
/// table; a Ref remembers the slot and its generation, so it turns false once the object is
/// gone, and a reused slot never revives an old Ref.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t slotIndex() const { return slot_; }
    uint32_t slotGeneration() const { return generation_; }

    /// Looks a slot up; null when the object that held it is gone.
    static Object* Resolve(uint32_t index, uint32_t generation);

private:
    uint32_t slot_;
    uint32_t generation_;
};

/// Weak handle to an Object of type T. `if (ref)` asks whether the target still exists.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, refs are made from pointers everywhere
        if (target) {
            index_ = target->slotIndex();
            generation_ = target->slotGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The target, or null once it has been destroyed.
    T* get() const {
        return generation_ ? static_cast<T*>(Object::Resolve(index_, generation_)) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { index_ = generation_ = 0; }

    /// True when both refer to the same object (or both to none), whether or not it lives.
    friend bool operator==(const Ref& a, const Ref& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0 means "no target"; live generations start at 1.
};

/// Ref of a base type turned into a Ref of a derived type; empty when the target is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& ref) {
    return Ref<U>(dynamic_cast<U*>(ref.get()));
}

}  // namespace tt

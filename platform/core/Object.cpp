/*
 * Hands each Object a slot in a shared table, and turns a slot number plus generation back into a
 * pointer. Slots of destroyed objects are reused, last freed first.
 */
#include "platform/core/Object.h"

#include <cassert>
#include <vector>

namespace tt {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};

struct SlotTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeList;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

Object::Object() {
    SlotTable& t = Table();
    if (t.freeList.empty()) {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    } else {
        slot_ = t.freeList.back();
        t.freeList.pop_back();
    }
    Slot& slot = t.slots[slot_];
    // Raised on each claim, so old handles stop matching: slot 3 freed at generation 1 returns at
    // 2, and a Ref holding (3, 1) resolves to null. Before reuse the nulled pointer gives the same
    // answer.
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;  // wrapped: 0 is reserved for "none"
    slot.object = this;
    generation_ = slot.generation;
}

Object::~Object() {
    SlotTable& t = Table();
    Slot& slot = t.slots[slot_];
    assert(slot.object == this && "object slot corrupted");
    slot.object = nullptr;
    t.freeList.push_back(slot_);
}

Object* Object::Resolve(uint32_t index, uint32_t generation) {
    const SlotTable& t = Table();
    if (index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[index];
    return slot.generation == generation ? slot.object : nullptr;
}

}  // namespace tt

#pragma once
// The voice slots both sound backends hand out: ids are index + 1 (0 is none), freed ids are
// reused. T needs a `bool used` member.
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace tt {

template <class T>
class VoicePool {
public:
    VoiceId Create() {
        VoiceId id;
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
        } else {
            slots_.emplace_back();
            id = static_cast<VoiceId>(slots_.size());
        }
        slots_[id - 1] = T{};
        slots_[id - 1].used = true;
        return id;
    }

    /// Clears the slot and frees the id; an unknown id does nothing.
    void Release(VoiceId id) {
        if (T* v = Find(id)) {
            *v = T{};
            free_.push_back(id);
        }
    }

    T* Find(VoiceId id) { return id >= 1 && id <= slots_.size() && slots_[id - 1].used ? &slots_[id - 1] : nullptr; }
    const T* Find(VoiceId id) const {
        return id >= 1 && id <= slots_.size() && slots_[id - 1].used ? &slots_[id - 1] : nullptr;
    }

    /// Every slot, used or not.
    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }

private:
    std::vector<T> slots_;
    std::vector<VoiceId> free_;
};

}  // namespace tt

#pragma once
#include <cstdint>

#include "platform/data/Fields.h"

namespace tt {

/// An axis direction in world space (x right, y up, z forward).
enum class Direction : int32_t {
    Up = 0,
    Down = 1,
    Forward = 2,
    Back = 3,
    Right = 4,
    Left = 5,
    Vertical = 6,
    Horizontal = 7,
};

template <>
struct EnumNames<Direction> {
    static constexpr const char* names[] = {"Up",    "Down", "Forward",  "Back",
                                            "Right", "Left", "Vertical", "Horizontal"};
};

}  // namespace tt

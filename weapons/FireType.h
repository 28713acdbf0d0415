#pragma once
#include <cstdint>
#include <string>

#include "game/EnumText.h"
#include "platform/data/Fields.h"

namespace tt {

/// How one press of the fire button launches shells. The value is also what is stored as the
/// player's choice.
enum class FireType : int32_t {
    STANDARD = 0,
    RAPID_FIRE = 1,
    RADIAL_FIRE = 2,
    PIERECE = 3,
    NONE_OR_NUM = 4,  ///< the number of real types; also "no fire type"
};

template <>
struct EnumNames<FireType> {
    static constexpr const char* names[] = {"STANDARD", "RAPID_FIRE", "RADIAL_FIRE", "PIERECE",
                                            "NONE_OR_NUM"};
};

/// "STANDARD" … "NONE_OR_NUM" for log lines; the number for any other value.
inline std::string ToString(FireType type) { return EnumText(type); }

/// True for the four real types.
constexpr bool IsRealFireType(int32_t value) {
    return value >= 0 && value < static_cast<int32_t>(FireType::NONE_OR_NUM);
}

}  // namespace tt

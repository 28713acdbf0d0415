#pragma once
// Enumeration names for log lines, taken from the same tables the data files use.
#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/data/Fields.h"

namespace tt {

/// The value's name, or its number when it has none (an odd stored value, a count marker
/// without a name).
template <class E>
std::string EnumText(E value) {
    auto n = static_cast<std::underlying_type_t<E>>(value);
    if (n >= 0 && static_cast<size_t>(n) < std::size(EnumNames<E>::names)) return EnumNames<E>::names[n];
    return std::to_string(n);
}

}  // namespace tt

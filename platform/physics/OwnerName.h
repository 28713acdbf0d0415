#pragma once
#include <string_view>

#include "platform/core/GameObject.h"

namespace tt {

/// The object name error lines give for a component, which may not be attached yet.
inline std::string_view OwnerName(const Component& c) {
    return c.gameObject() ? std::string_view(c.gameObject()->name) : std::string_view("(unattached)");
}

}  // namespace tt

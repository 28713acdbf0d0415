#pragma once
// Component types by name, so data files can name them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace tt {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    /// Registers a type; returns true so it can initialise a static (TT_REGISTER_COMPONENT).
    static bool Register(std::string name, Factory factory);
    /// A new component of the named type, or null when no such type is registered.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
};

}  // namespace tt

/*
 * Keeps one table from component type name to factory, which Register fills and the lookups read.
 * The map is ordered, so Names comes out sorted, and its transparent comparison finds a
 * string_view without building a string.
 */
#include "platform/data/ComponentRegistry.h"

#include <algorithm>
#include <map>

#include "platform/core/Log.h"

namespace tt {
namespace {
// Made on first call, so a static initialiser in another source file can register a type whatever
// order the files are initialised in.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Table() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> table;
    return table;
}
}  // namespace

bool ComponentRegistry::Register(std::string name, Factory factory) {
    auto [it, inserted] = Table().emplace(std::move(name), std::move(factory));
    if (!inserted) log::Error("component type {} registered twice; the first one stays", it->first);
    return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view name) { return Table().find(name) != Table().end(); }

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : Table()) out.push_back(name);
    return out;
}

}  // namespace tt

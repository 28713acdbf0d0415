/*
 * Turns gaps in a component's setup into single log lines and lets the caller carry on.
 * ReportMissing gathers the names of unset references and CommonLength compares list sizes; both
 * identify the object by the path PathOf builds from its parents.
 */
#include "ui/ScreenCheck.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"

namespace tt {

bool ScreenCheck::IsLaidOut(const Component& screen) {
    return screen.gameObject() && screen.gameObject()->GetComponent<RectTransform>() != nullptr;
}

bool ScreenCheck::ReportMissing(const Component& screen, std::initializer_list<Reference> refs) {
    std::string missing;
    for (const Reference& r : refs) {
        if (r.set) continue;
        if (!missing.empty()) missing += ", ";
        missing += r.field;
    }
    if (missing.empty()) return true;
    // Outside the 2D layer the gaps go unlogged, but the result is still false.
    if (IsLaidOut(screen))
        log::Error("{} ({}): no {} set; what needs it is skipped", screen.TypeName(), PathOf(*screen.gameObject()),
                   missing);
    return false;
}

size_t ScreenCheck::CommonLength(const Component& owner, std::initializer_list<List> lists) {
    // With no lists there is no first element to read below.
    if (lists.size() == 0) return 0;
    size_t shortest = lists.begin()->size;
    bool equal = true;
    for (const List& l : lists) {
        equal = equal && l.size == lists.begin()->size;
        shortest = std::min(shortest, l.size);
    }
    // Sizes 5, 3 and 4 log all three with their field names and return 3, an index limit valid for
    // each list.
    if (!equal) {
        std::string sizes;
        for (const List& l : lists) sizes += fmt::format("{}{} {}", sizes.empty() ? "" : ", ", l.field, l.size);
        log::Error("{} ({}): lists of unequal length ({}); the first {} entries are used", owner.TypeName(),
                   PathOf(*owner.gameObject()), sizes, shortest);
    }
    return shortest;
}

std::string ScreenCheck::PathOf(const GameObject& go) {
    std::vector<const GameObject*> chain;
    // Collected from the object up to its root, hence the reverse walk below.
    for (const GameObject* g = &go; g; g = g->parent()) chain.push_back(g);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += (path.empty() ? "" : "/") + (*it)->name;
    return path;
}

}  // namespace tt

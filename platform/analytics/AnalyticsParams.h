/*
 * Keeps an event's parameters in a plain vector of pairs searched from the front, so insertion
 * order survives into the log line.
 */
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/analytics/AnalyticsValue.h"

namespace tt {

/// Text keys to values, in the order they were given; setting a key again replaces its value
/// in place.
class AnalyticsParams {
public:
    using Entry = std::pair<std::string, AnalyticsValue>;

    AnalyticsParams() = default;
    // Goes through Set, so a repeated key collapses: {{"coin", 1}, {"coin", 5}} leaves one entry
    // holding 5.
    AnalyticsParams(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) Set(e.first, e.second);
    }

    void Set(std::string key, AnalyticsValue value) {
        for (Entry& e : entries_)
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        entries_.emplace_back(std::move(key), std::move(value));
    }
    // Null when the key is absent. The pointer refers into the vector, so a later Set that adds a
    // key can invalidate it.
    const AnalyticsValue* Find(std::string_view key) const {
        for (const Entry& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    // Order counts: the same pairs added in another order compare unequal.
    bool operator==(const AnalyticsParams&) const = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace tt

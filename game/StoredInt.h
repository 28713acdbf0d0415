#pragma once
// An integer entry as the store holds it, with what was found there for the log line of an
// odd value.
#include <string>

namespace tt {

class Store;

struct StoredInt {
    enum class State { Missing, Int, OtherType };

    State state = State::Missing;
    int value = 0;
    /// The entry as text: the number, a quoted text or a float.
    std::string found;

    /// Reads `key`; `value` is `def` unless the entry holds an int.
    static StoredInt Read(const Store& store, const std::string& key, int def);
};

}  // namespace tt

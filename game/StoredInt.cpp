#include "game/StoredInt.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/storage/Store.h"

namespace tt {

StoredInt StoredInt::Read(const Store& store, const std::string& key, int def) {
    StoredInt r;
    r.value = def;
    if (!store.HasKey(key)) return r;
    // A read of another type answers with its default, so an int entry is the one whose reads
    // agree whatever default is asked.
    if (store.GetInt(key, 0) == store.GetInt(key, 1)) {
        r.state = State::Int;
        r.value = store.GetInt(key, def);
        r.found = std::to_string(r.value);
        return r;
    }
    r.state = State::OtherType;
    float f = store.GetFloat(key, NAN);
    r.found = std::isnan(f) ? fmt::format("\"{}\"", store.GetString(key, {})) : fmt::format("{}", f);
    return r;
}

}  // namespace tt

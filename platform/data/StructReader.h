#pragma once
// Plain data files (authoring descriptions, tool settings) read into a struct through its
// Fields list, so a file is checked against the same list the code declares. Every problem is
// reported with the file and the JSON path of the value.
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Fields.h"

namespace tt {

/// Reads the JSON object `text` into `value` of `type`. Unknown keys, wrong kinds and bad
/// numbers each add one "origin: /path: expected ..." line to `errors` and leave that value
/// as it was. True when no line was added.
bool ReadStructFromText(std::string_view text, const std::string& origin, void* value,
                        const FieldType& type, std::vector<std::string>& errors);

template <class T>
bool ReadStructFromText(std::string_view text, const std::string& origin, T& value,
                        std::vector<std::string>& errors) {
    return ReadStructFromText(text, origin, &value, *FieldTypeOf<T>(), errors);
}

}  // namespace tt

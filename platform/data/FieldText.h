#pragma once
// Field values as text, for the debug inspector and log lines.
#include <string>

#include "platform/data/Fields.h"

namespace tt {

class Component;

/// One value as text: numbers as written in data, refs by object name ("none" when gone).
std::string FieldValueText(const void* value, const FieldType& type);
/// "name = value" per line, in the order the component lists its fields.
std::string DescribeFields(Component& component);

}  // namespace tt

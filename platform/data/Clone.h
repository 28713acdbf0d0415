#pragma once
#include <memory>
#include <unordered_map>

#include "platform/data/Fields.h"

namespace tt {

class GameObject;

/// Maps objects of a copied tree to their copies.
using RemapTable = std::unordered_map<const Object*, Object*>;

/// A copy of `original` and its subtree, outside any scene: names, tags, layers, active
/// flags, local transforms, components and their fields. References to objects inside the
/// tree point to the copies; references outside are kept.
std::unique_ptr<GameObject> CloneTree(const GameObject& original);

/// Copies field values from `src` to `dst` (lists of the same shape), remapping references.
void CopyFields(const FieldList& dst, const FieldList& src, const RemapTable& remap);

}  // namespace tt

#pragma once
// Object trees written back as template JSON, from the same field lists the loader reads:
// authoring tools build objects with the game's own operations, then save them this way.
#include <string>

namespace tt {

class GameObject;

/// The JSON text of `root` and its subtree. Byte-stable: keys in a fixed order (fields in the
/// order their component lists them), floats in their shortest round-trip form, children in
/// their order. References inside the tree become {"ref": "A/B"}, references to loaded
/// templates {"template": "Prefabs/..."}; a reference to anything else is written as null
/// with one error line.
std::string WriteObjectTree(const GameObject& root);

}  // namespace tt

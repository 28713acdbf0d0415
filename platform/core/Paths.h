#pragma once
#include <string>

namespace tt {

/// The platform's per-user folder for the game's files (created when missing), or "" when
/// the platform has none.
std::string DefaultDataDir();

/// Makes `folder` (and its parents) when missing; false with an error line when it cannot.
bool EnsureFolder(const std::string& folder);

}  // namespace tt

#pragma once
// The one store of the game's persistent state: "settings.db" in the data folder.
#include <string>

#include "platform/storage/Store.h"

namespace tt {

class SaveStore {
public:
    static constexpr const char* FILE_NAME = "settings.db";

    /// The process-wide store. Before Open it is closed and keeps entries in memory only.
    static Store& Get();
    /// Opens "<dataDir>/settings.db", closing any store opened before (its unflushed writes
    /// are dropped). False when the store runs in memory only.
    static bool Open(const std::string& dataDir);
    /// Opens a store at an exact path (tests).
    static bool OpenFile(const std::string& path);
    static void Close();
};

}  // namespace tt

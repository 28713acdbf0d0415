/*
 * Keeps one static store for the whole process and opens it on a file, replacing its previous
 * contents.
 */
#include "game/SaveStore.h"

#include <filesystem>

namespace tt {

Store& SaveStore::Get() {
    static Store store;
    return store;
}

bool SaveStore::Open(const std::string& dataDir) {
    return OpenFile((std::filesystem::path(dataDir) / FILE_NAME).string());
}

bool SaveStore::OpenFile(const std::string& path) {
    Store& store = Get();
    store.Close();
    // A fresh Store drops entries still held in memory, so they cannot mix with the new file's.
    store = Store();
    return store.Open(path);
}

void SaveStore::Close() { Get().Close(); }

}  // namespace tt

/*
 * Finds the per-user data folder through SDL and creates folders on request, reporting failure by
 * return value.
 */
#include "platform/core/Paths.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace tt {

std::string DefaultDataDir() {
    // SDL's preference path needs no display and no SDL_Init.
    char* path = SDL_GetPrefPath("Tumbletown", "Tumbletown");
    if (!path) return {};
    std::string out(path);
    SDL_free(path);
    return out;
}

bool EnsureFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A path that exists as something other than a folder may leave ec clear, hence the second
    // test.
    if (ec || !std::filesystem::is_directory(folder)) {
        log::Error("folder {} cannot be made: {}", folder, ec ? ec.message() : "not a folder");
        return false;
    }
    return true;
}

}  // namespace tt

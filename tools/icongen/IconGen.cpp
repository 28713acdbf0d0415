// Regenerates the fire-type icons and the aim sign's picture: tt_icongen assets/sprites
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/icongen/FireIcons.h"

// Exits with 2 on wrong usage, 1 if an icon could not be written, otherwise 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    // Passing ec stops this call from throwing; a folder that is still missing shows up as failed
    // writes below.
    std::filesystem::create_directories(folder, ec);
    int failed = 0;
    for (const tt::icongen::IconPlan& icon : tt::icongen::AllIcons()) {
        const std::string file = (folder / icon.fileName).string();
        if (icon.draw(icon.size).SavePng(file)) {
            std::printf("%s\n", file.c_str());
        } else {
            std::fprintf(stderr, "%s: cannot write\n", file.c_str());
            // Carries on, so one failure does not cost the remaining icons.
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

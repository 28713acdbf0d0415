#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Log.h"

int main(int argc, char** argv) {
    // No sound card and maybe no X in CI: the null OpenAL driver and SDL's offscreen video.
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const char* verbose = std::getenv("TT_LOG_STDERR");
    tt::log::SetStderr(verbose && *verbose == '1');
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

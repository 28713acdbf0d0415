/*
 * Forwards the splash calls to a pair of functions held in one static, which SetSplash replaces as
 * a whole.
 */
#include "game/PlatformCalls.h"

#include <utility>

namespace tt {
namespace {

struct Splash {
    std::function<void()> start;
    std::function<bool()> finished;
};

Splash& InstalledSplash() {
    static Splash splash;
    return splash;
}

}  // namespace

void PlatformCalls::StartSplash() {
    if (InstalledSplash().start) InstalledSplash().start();
}

bool PlatformCalls::SplashFinished() {
    // A missing finished function counts as finished, so a caller polling this each frame cannot
    // wait forever.
    return !InstalledSplash().finished || InstalledSplash().finished();
}

void PlatformCalls::SetSplash(std::function<void()> start, std::function<bool()> finished) {
    InstalledSplash() = {std::move(start), std::move(finished)};
}

}  // namespace tt

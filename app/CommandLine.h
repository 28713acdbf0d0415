#pragma once
// The command line of the `tumbletown` executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tt::app {

struct Options {
    bool headless = false;
    int frames = -1;            // -1: run until the window closes (headless: until autoplay ends)
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string dataDir;        // empty: the platform's preference folder
    std::string assetDir;       // empty: the built-in default
    std::string screenshot;     // PNG to write after the frames, then exit
    std::string screen;         // named screen to reach before the screenshot
    int autoplay = 0;           // stages the built-in player plays
    bool debugUi = false;
    bool noAnalytics = false;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // non-empty: a usage error
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
const char* UsageLine();

}  // namespace tt::app

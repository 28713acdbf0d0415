/*
 * Turns the command line into one of the program's modes and returns its exit code. The order of
 * the tests is the precedence: a parse error beats help, help beats version, autoplay beats a
 * screen tour, and otherwise the app runs normally.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/ScreenTour.h"

int main(int argc, char** argv) {
    // Skips argv[0], the program's name.
    std::vector<std::string> args(argv + 1, argv + argc);
    tt::app::ParseResult parsed = tt::app::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tumbletown: %s\n%s\n", parsed.error.c_str(), tt::app::UsageLine());
        return tt::app::EXIT_USAGE;
    }
    if (parsed.options.help) {
        std::fputs(tt::app::UsageText().c_str(), stdout);
        return tt::app::EXIT_DONE;
    }
    if (parsed.options.version) {
        std::printf("tumbletown %s\n", TT_VERSION);
        return tt::app::EXIT_DONE;
    }
    if (parsed.options.autoplay > 0) return tt::app::Autoplay::RunGame(parsed.options);
    if (!parsed.options.screen.empty()) return tt::app::ScreenTour::RunGame(parsed.options);
    return tt::app::Run(parsed.options);
}

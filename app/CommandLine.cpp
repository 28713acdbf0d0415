/*
 * Turns the argument list into an Options value and an error string, and holds the usage texts.
 * ParseCommandLine walks the arguments once from left to right; an option that takes a value
 * consumes the argument after it, and numbers go through ParseNumber. The first mistake stops the
 * walk, so a result with an error holds only what was read before it. Nothing is printed here:
 * help and version are flags for the caller to act on.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace tt::app {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    // The whole text must be a number: "12x", " 12", "+12" and an empty string fail, and so does a
    // value too large for T, through ec. A failed "12x" has still stored 12 in out.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

}  // namespace

const char* UsageLine() {
    return "usage: tumbletown [--headless] [--frames N] [--seed S] [--data-dir DIR] "
           "[--screenshot FILE] [--screen NAME] [--autoplay N] [--debug-ui] [--no-analytics] "
           "[--help] [--version]";
}

std::string UsageText() {
    return std::string(UsageLine()) +
           "\n\n"
           "  --headless         no window and no sound\n"
           "  --frames N         run N frames, then exit\n"
           "  --seed S           seed of the game's random numbers (a run repeats with it)\n"
           "  --data-dir DIR     where settings.db, analytics.jsonl and the logs live\n"
           "  --assets DIR       the game's data folder\n"
           "  --screenshot FILE  render the frames to a PNG and exit\n"
           "  --screen NAME      reach a named screen before the screenshot (--screen list)\n"
           "  --autoplay N       a built-in player plays N stages; one line per stage\n"
           "  --debug-ui         debug overlays\n"
           "  --no-analytics     write no analytics file\n"
           "  --help             this text\n"
           "  --version          the version\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances i past the value so that the loop does not read it again as an option. At the
        // end of the list it sets the error and returns null, on which each caller leaves the
        // loop.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                r.error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--debug-ui") o.debugUi = true;
        else if (a == "--no-analytics") o.noAnalytics = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--frames" || a == "--autoplay") {
            const std::string* v = value("a number");
            if (!v) break;
            int n = 0;
            // Zero passes but a negative count does not, so the default of -1 in frames can only
            // mean that the option was absent.
            if (!ParseNumber(*v, n) || n < 0) { r.error = a + ": not a count: " + *v; break; }
            (a == "--frames" ? o.frames : o.autoplay) = n;
        } else if (a == "--seed") {
            const std::string* v = value("a number");
            if (!v) break;
            // The seed is unsigned, so from_chars refuses a minus sign here.
            if (!ParseNumber(*v, o.seed)) { r.error = "--seed: not a number: " + *v; break; }
            o.seedGiven = true;
        } else if (a == "--data-dir" || a == "--assets" || a == "--screenshot" || a == "--screen") {
            const std::string* v = value("a value");
            if (!v) break;
            if (v->empty()) { r.error = a + ": empty value"; break; }
            if (a == "--data-dir") o.dataDir = *v;
            else if (a == "--assets") o.assetDir = *v;
            else if (a == "--screenshot") o.screenshot = *v;
            else o.screen = *v;
        } else {
            r.error = "unknown option: " + a;
            break;
        }
    }
    return r;
}

}  // namespace tt::app

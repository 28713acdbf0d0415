// tumbletown-cityauthor: builds the city's templates from their descriptions, checks the
// committed ones, and runs or pictures a stage.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "tools/cityauthor/AuthorDescriptions.h"
#include "tools/cityauthor/ContentBuilder.h"
#include "tools/cityauthor/ContentCheck.h"
#include "tools/cityauthor/StagePreview.h"
#include "tools/cityauthor/StageSimulation.h"

namespace {

constexpr const char* USAGE =
    "usage: tumbletown-cityauthor [--assets DIR] COMMAND\n"
    "  build                                   write every city template from assets/authoring\n"
    "  check                                   rebuild, compare with the committed files, check the stages\n"
    "  simulate STAGE --shot BUILDING [--frames N] [--seed S] [--night]\n"
    "                                          fire the reference shell at a building and count\n"
    "  preview STAGE [--night] [--gizmos] --screenshot FILE\n"
    "                                          picture a stage from its fixed point\n";

// Returns the exit code as well, so a command can print its problems and end in one statement.
int Fail(const std::vector<std::string>& errors) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
}

// Needed before anything that loads templates or looks up layers by name, as building a stage
// does. Check does not call it and hands the folder to ContentCheck instead.
bool Setup(const std::string& assets) {
    tt::Resources::SetRoot(assets);
    tt::AudioClip::SetAssetRoot(assets);
    tt::ProjectSettings::Get().Reset();
    return tt::ProjectSettings::Get().Load(assets + "/ProjectSettings.json");
}

int Build(const std::string& assets) {
    if (!Setup(assets)) return Fail({assets + "/ProjectSettings.json: cannot be loaded"});
    std::vector<std::string> errors;
    const int written = tt::ContentBuilder::BuildInPlace(assets, errors);
    // A negative count is the failure signal; zero or more is the number of files moved into
    // place.
    if (written < 0) return Fail(errors);
    std::printf("%d files written\n", written);
    return 0;
}

int Check(const std::string& assets) {
    tt::ContentCheck check(assets);
    const std::vector<std::string> errors = check.Run();
    // The summary goes to standard output before the errors are looked at, so it is shown for a
    // failed check too.
    for (const std::string& line : check.summary()) std::printf("%s\n", line.c_str());
    if (!errors.empty()) return Fail(errors);
    std::printf("city content OK\n");
    return 0;
}

}  // namespace

int Run(std::vector<std::string> args);

int main(int argc, char** argv) {
    // Run is a function of its own so that its locals are gone before the templates are unloaded
    // below.
    const int code = Run(std::vector<std::string>(argv + 1, argv + argc));
    // Templates hold components whose statics would otherwise go first at exit.
    tt::Resources::UnloadAll();
    return code;
}

int Run(std::vector<std::string> args) {
    std::string assets = TT_DEFAULT_ASSET_DIR;
    // Recognised only as the first argument and only with a value after it. Both are removed, so
    // the command is at index 0 either way.
    if (args.size() >= 2 && args[0] == "--assets") {
        assets = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "--help") {
        // Asking for help is a success on standard output; giving no command is an error on
        // standard error.
        std::fputs(USAGE, args.empty() ? stderr : stdout);
        return args.empty() ? 1 : 0;
    }
    const std::string command = args[0];
    // The subcommands receive only the arguments that follow their name.
    args.erase(args.begin());
    if (command == "build") return Build(assets);
    if (command == "check") return Check(assets);
    if (command == "simulate" || command == "preview") {
        // Simulate and preview share this step, so neither starts without loaded project settings.
        if (!Setup(assets)) return Fail({assets + "/ProjectSettings.json: cannot be loaded"});
        return command == "simulate" ? tt::StageSimulation::Main(args) : tt::StagePreview::Main(args);
    }
    std::fputs(USAGE, stderr);
    return 1;
}

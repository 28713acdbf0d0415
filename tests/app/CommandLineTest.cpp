/*
 * Checks command-line handling at two levels. ParseCommandLine is called directly with argument
 * lists, and its result is read as either an error text or a set of options. The built executable
 * is then run through the shell by RunGame, which returns its exit code and joined output, to
 * check that an unknown option really ends in code 2 with a usage text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"

namespace tt::app {
namespace {

TEST(CommandLineTest, ParsesEveryOption) {
    ParseResult r = ParseCommandLine({"--headless", "--frames", "30", "--seed", "7", "--data-dir", "d",
                                      "--screenshot", "s.png", "--screen", "title", "--autoplay", "3",
                                      "--debug-ui", "--no-analytics", "--assets", "a"});
    ASSERT_TRUE(r.error.empty()) << r.error;
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 30);
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.screen, "title");
    EXPECT_EQ(o.autoplay, 3);
    EXPECT_TRUE(o.debugUi);
    EXPECT_TRUE(o.noAnalytics);
    EXPECT_EQ(o.assetDir, "a");
}

TEST(CommandLineTest, UsageErrors) {
    struct Case { std::vector<std::string> args; const char* needle; };
    // Each needle is only a part of the message, so the rest of the wording may change. The
    // --frames rows cover a missing value, a word, a negative number and a letter after a valid
    // digit.
    const Case cases[] = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{"--frames"}, "--frames needs a number"},
        {{"--frames", "ten"}, "not a count"},
        {{"--frames", "-1"}, "not a count"},
        {{"--frames", "5x"}, "not a count"},
        {{"--seed", "-3"}, "--seed: not a number"},
        {{"--data-dir", ""}, "empty value"},
        {{"--screenshot"}, "needs a value"},
    };
    for (const Case& c : cases) {
        ParseResult r = ParseCommandLine(c.args);
        EXPECT_NE(r.error.find(c.needle), std::string::npos) << c.args[0] << " gave: " << r.error;
    }
}

// The built executable, end to end: exit codes and the lines a newcomer sees.
int RunGame(const std::string& args, std::string* output = nullptr) {
    // Standard error is joined to standard output, so the usage text is found whichever stream it
    // is printed to.
    std::string cmd = std::string(TT_GAME_EXE) + " " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    std::string out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    int status = pclose(pipe);
    if (output) *output = out;
    // A game killed by a signal has no exit code; -1 stands for that and for a failed popen, and
    // matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExecutableTest, ExitCodesAndHelp) {
    std::string out;
    EXPECT_EQ(RunGame("--version", &out), 0);
    EXPECT_NE(out.find("tumbletown "), std::string::npos);
    EXPECT_EQ(RunGame("--help", &out), 0);
    EXPECT_NE(out.find("--data-dir"), std::string::npos);
    EXPECT_EQ(RunGame("--frobnicate", &out), 2);
    EXPECT_NE(out.find("usage:"), std::string::npos);

    // The process id keeps parallel runs of this test out of each other's folders.
    auto dir = std::filesystem::temp_directory_path() / ("tt-exe-" + std::to_string(getpid()));
    EXPECT_EQ(RunGame("--headless --frames 30 --seed 1 --data-dir " + dir.string(), &out), 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir / "tumbletown.log")) << "the log goes to the data folder";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tt::app

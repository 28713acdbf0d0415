// The aim drawn for real: the shipped cannon turned toward a building, its marker chain and the
// red sign on the strike point, checked in the picture where the cannon says they are.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "platform/render/Texture.h"

namespace tt::test {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

ToolRun Shell(const std::string& command) {
    ToolRun r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

/// The "NAME X Y" line of the tool's output, or false.
bool Point(const std::string& output, const std::string& name, Vec2& out) {
    std::istringstream lines(output);
    std::string word;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        if (in >> word && word == name && in >> out.x >> out.y) return true;
    }
    return false;
}

/// Share of the pixels within `radius` of `p` that pass `test`.
float Share(const Texture& t, Vec2 p, int radius, const std::function<bool(const Color&)>& test) {
    int hit = 0, all = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx, ++all)
            hit += test(t.GetPixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy));
    return static_cast<float>(hit) / static_cast<float>(all);
}

TEST(AimShotTest, TheSignSitsRedOnTheBuildingAtTheEndOfAVisibleMarkerChain) {
    const fs::path dir = fs::temp_directory_path() / ("tt-aim-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path png = dir / "aim.png";
    // In sanitizer builds the GL driver's never-freed allocations are not the game's leaks.
    const ToolRun run = Shell(std::string("env ASAN_OPTIONS=detect_leaks=0 ") + TT_AIM_SHOT_EXE + " " + png.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto shot = Texture::LoadFile(png.string());
    ASSERT_TRUE(shot) << run.output;
    if (const char* keep = std::getenv("TT_AIM_SHOT_KEEP")) fs::copy_file(png, keep, fs::copy_options::overwrite_existing);

    Vec2 sign, marker;
    ASSERT_TRUE(Point(run.output, "sign", sign)) << run.output;
    ASSERT_TRUE(Point(run.output, "marker", marker)) << "the chain shows more than two segments: " << run.output;
    // The sign's ring and ticks are tinted red: around its centre, red outweighs green by far.
    auto red = [](const Color& c) { return c.r > 0.7f && c.g < 0.4f && c.b < 0.4f; };
    EXPECT_GT(Share(*shot, sign, 80, red), 0.08f) << "the sign reads at phone size";
    EXPECT_LT(Share(*shot, sign + Vec2(0, 300), 80, red), 0.01f) << "and the red is the sign's, not the scene's";
    // The markers are thin unlit bars in white or yellow: bright in red and green.
    auto bright = [](const Color& c) { return c.r > 0.85f && c.g > 0.7f; };
    EXPECT_GT(Share(*shot, marker, 4, bright), 0.15f) << "a marker of the chain at its middle";
    // The chain climbs from the cannon at the bottom to the strike above it.
    EXPECT_GT(sign.y, marker.y);
    EXPECT_GT(marker.y, static_cast<float>(shot->height) * 0.2f);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tt::test

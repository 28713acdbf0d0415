// Every screen the tour names, shot by the real executable under Xvfb: each picture is a full
// window with at least a hundred colours (a blank, black or one-panel picture has far fewer).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tt::test {
namespace {

namespace fs = std::filesystem;

// Returns what the command prints. A failed popen and a silent command both give an empty string,
// since the exit status is dropped.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

/// Distinct colours of a PNG, or -1 when it cannot be read.
int Colours(const std::string& file, int& width, int& height) {
    int channels = 0;
    // Three channels are requested whatever the file holds, so the index 3 * i below is right for
    // pictures with alpha too.
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 3);
    if (!pixels) return -1;
    // A colour is packed as red, green, blue from the high byte down: 255, 128, 0 becomes
    // 0xFF8000.
    std::set<uint32_t> seen;
    for (int i = 0; i < width * height; ++i)
        seen.insert(uint32_t{pixels[3 * i]} << 16 | uint32_t{pixels[3 * i + 1]} << 8 | pixels[3 * i + 2]);
    stbi_image_free(pixels);
    return static_cast<int>(seen.size());
}

TEST(ScreensScreenshotTest, EveryScreenAndThePlainTitleGiveAFullPicture) {
    if (!HaveXvfb()) GTEST_SKIP() << "no xvfb-run: the screens are not shot";
    const std::string exe = TT_GAME_EXE;
    std::vector<std::string> names;
    std::istringstream list(Capture("'" + exe + "' --screen list 2>/dev/null"));
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) names.push_back(line.substr(0, line.find('\t')));
    if (names.empty()) GTEST_SKIP() << "this build's executable does not answer --screen list";

    const fs::path out = fs::temp_directory_path() / ("tt_screens_" + std::to_string(::getpid()));
    fs::create_directories(out);
    // Gives the picture's path, or an empty string when the run exits with an error. It captures
    // out and exe by reference, so the futures have to finish within this test.
    auto shoot = [&](const std::string& name, const std::string& args) {
        const std::string png = (out / (name + ".png")).string();
        // -a picks a free display number, which lets four servers run at once. The virtual screen
        // has the same 1080 x 1920 size that is checked below, and the null audio driver needs no
        // sound device.
        const std::string cmd = "ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1080x1920x24' '" + exe + "' " + args +
                                " --screenshot '" + png + "' >'" + png + ".log' 2>&1";
        return std::system(cmd.c_str()) == 0 ? png : std::string();
    };
    std::vector<std::pair<std::string, std::future<std::string>>> shots;
    const fs::path fresh = out / "fresh";
    fs::create_directories(fresh);
    names.push_back("plain-title");
    // Four at a time: each software-rendered window takes a couple of cores.
    for (size_t i = 0; i < names.size(); i += 4) {
        for (size_t j = i; j < std::min(i + 4, names.size()); ++j) {
            const std::string& name = names[j];
            const std::string args = name == "plain-title" ? "--frames 240 --data-dir '" + fresh.string() + "'"
                                                           : "--screen " + name;
            // One future per name keeps shots and names at the same index, which the wait below
            // relies on.
            shots.emplace_back(name, std::async(std::launch::async, shoot, name, args));
        }
        for (size_t j = i; j < shots.size(); ++j) shots[j].second.wait();
    }
    for (auto& [name, shot] : shots) {
        const std::string png = shot.get();
        // Only this screen may be missing, and only if its log gives the expected reason; other
        // failed runs reach the assertion below.
        if (png.empty() && name == "privacy") {
            std::ifstream log((out / "privacy.png.log").string());
            std::stringstream text;
            text << log.rdbuf();
            if (text.str().find("no consent dialog opened") != std::string::npos) {
                std::printf("ScreensScreenshotTest: this build opens no consent dialog; privacy not shot\n");
                continue;
            }
        }
        // A failure here returns before the clean-up, so the pictures and logs stay for
        // inspection.
        ASSERT_FALSE(png.empty()) << name << ": the run failed (log in " << out.string() << ")";
        int w = 0, h = 0;
        const int colours = Colours(png, w, h);
        EXPECT_EQ(w, 1080) << name;
        EXPECT_EQ(h, 1920) << name;
        EXPECT_GE(colours, 100) << name;
    }
    // The error code overload keeps a failed clean-up from throwing.
    std::error_code ec;
    fs::remove_all(out, ec);
}

}  // namespace
}  // namespace tt::test

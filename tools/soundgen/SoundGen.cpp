// Synthesises every sound the game plays as 44.1 kHz mono 16-bit WAV files:
//     tt_soundgen <output folder>     writes them and reports each file's length and size
//     tt_soundgen --list              names each sound and the game event it is made for
// Everything is computed from fixed seeds, so the files come out byte for byte the same on
// every run; the committed copies in assets/sounds are checked against a fresh run.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "SoundSet.h"

namespace {

using tt::soundgen::RATE;
using tt::soundgen::Samples;

bool Write(const std::filesystem::path& path, const Samples& s) {
    std::vector<int16_t> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lrint(std::clamp(s[i], -1.0, 1.0) * 32767.0));
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!out) {
        std::fprintf(stderr, "tt_soundgen: cannot write %s: %s\n", path.c_str(),
                     sf_strerror(nullptr));
        return false;
    }
    // No PEAK chunk: it carries a time stamp, and the files must not change between runs.
    sf_command(out, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const auto frames = static_cast<sf_count_t>(pcm.size());
    const bool ok = sf_writef_short(out, pcm.data(), frames) == frames;
    sf_close(out);
    if (!ok) std::fprintf(stderr, "tt_soundgen: writing %s failed\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tt_soundgen <output folder> | --list\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--list") == 0) {
        for (const auto& recipe : tt::soundgen::SoundSet())
            std::printf("%-16s %s\n", recipe.name, recipe.use);
        return 0;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "tt_soundgen: cannot make %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return 1;
    }
    uintmax_t total = 0;
    for (const auto& recipe : tt::soundgen::SoundSet()) {
        const Samples s = recipe.make();
        const std::filesystem::path path = folder / (std::string(recipe.name) + ".wav");
        if (!Write(path, s)) return 1;
        const uintmax_t bytes = std::filesystem::file_size(path, ec);
        total += bytes;
        std::printf("%-16s %5.2f s %8ju bytes\n", recipe.name, static_cast<double>(s.size()) / RATE,
                    bytes);
    }
    std::printf("total %ju bytes\n", total);
    return 0;
}

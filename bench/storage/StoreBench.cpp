// A save's flush (sixteen ints and a text, as the game writes them at each scene entry)
// beside the same values written to a plain file and synced, in the same run. Wall time: the
// cost is waiting for the disk, not the CPU.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/Store.h"

namespace tt::bench {
namespace {

namespace fs = std::filesystem;

constexpr int INT_KEYS = 16;

/// A fresh folder for one benchmark, removed with it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tt-store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    fs::path operator/(const char* name) const { return path_ / name; }
    bool ok() const { return !path_.empty(); }

private:
    fs::path path_;
};

std::string IntKey(int i) { return "SaveKey" + std::to_string(i); }

void BM_StoreFlushOfASave(benchmark::State& state) {
    log::SetStderr(false);
    ScratchFolder folder;
    Store store;
    if (!folder.ok() || !store.Open((folder / "settings.db").string())) {
        state.SkipWithError("no scratch store");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        ++round;  // new values each time, so every flush has the whole save to write
        for (int i = 0; i < INT_KEYS; ++i) store.SetInt(IntKey(i), round + i);
        store.SetString("LoginTime", "12/23/2026 8:42:05 PM #" + std::to_string(round));
        if (!store.Flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_StoreFlushOfASave)->UseRealTime()->Unit(benchmark::kMillisecond);

// Baseline: the same values as text lines in a plain file, rewritten in place and synced.
void BM_PlainFileWriteAndSync(benchmark::State& state) {
    ScratchFolder folder;
    const std::string path = (folder / "settings.txt").string();
    int round = 0;
    for (auto _ : state) {
        ++round;
        std::string text;
        for (int i = 0; i < INT_KEYS; ++i)
            text += IntKey(i) + "=" + std::to_string(round + i) + "\n";
        text += "LoginTime=12/23/2026 8:42:05 PM #" + std::to_string(round) + "\n";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool ok = fd >= 0 &&
                        write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                        fsync(fd) == 0;
        if (fd >= 0) close(fd);
        if (!ok) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_PlainFileWriteAndSync)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reference: what a hand-made crash-safe plain file costs (new file, sync, rename over the
// old one, sync the folder), the closest plain-file equivalent of the store's guarantees.
void BM_PlainFileReplaceAndSync(benchmark::State& state) {
    ScratchFolder folder;
    const std::string path = (folder / "settings.txt").string();
    const std::string temp = path + ".tmp";
    const int dirFd = open((folder / ".").c_str(), O_RDONLY | O_DIRECTORY);
    int round = 0;
    for (auto _ : state) {
        ++round;
        std::string text;
        for (int i = 0; i < INT_KEYS; ++i)
            text += IntKey(i) + "=" + std::to_string(round + i) + "\n";
        text += "LoginTime=12/23/2026 8:42:05 PM #" + std::to_string(round) + "\n";
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = fd >= 0 &&
                  write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                  fsync(fd) == 0;
        if (fd >= 0) close(fd);
        ok = ok && std::rename(temp.c_str(), path.c_str()) == 0 && fsync(dirFd) == 0;
        if (!ok) state.SkipWithError("write failed");
    }
    if (dirFd >= 0) close(dirFd);
}
BENCHMARK(BM_PlainFileReplaceAndSync)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tt::bench

BENCHMARK_MAIN();

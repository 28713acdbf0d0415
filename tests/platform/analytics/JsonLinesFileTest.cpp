// The analytics file on disk: appending, cut lines, rotation, a full queue, and a disk that
// refuses to take the lines.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/core/Log.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using log::Level;
using log::ScopedLogCapture;
using namespace std::chrono_literals;

// Gives a test its own directory under the system temp folder and deletes it with everything
// inside at the end of the scope. The tests declare it before the sink, so the sink is destroyed,
// and its file finished, while the folder still exists.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer; after success the
        // same string holds the real name.
        std::string pattern = (fs::temp_directory_path() / "tt-jsonl-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~TempFolder() {
        // With an error_code remove_all reports a failure instead of throwing filesystem_error,
        // which must not leave a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Returns the exact bytes, with no newline translation, so two files can be compared as strings. A
// file that cannot be opened gives an empty string, which is why callers check for emptiness where
// it matters.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// getline strips the newline and still returns a last line that lacks one, so "a\nb" and "a\nb\n"
// both give two entries. Tests that care about the final newline have to look at ReadAll.
std::vector<std::string> Lines(const fs::path& path) {
    std::vector<std::string> out;
    std::istringstream in(ReadAll(path));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

/// The seq of every line of the file; fails the test on a line that is not a whole object.
std::vector<int64_t> Seqs(const fs::path& path) {
    std::vector<int64_t> out;
    for (const std::string& line : Lines(path)) {
        // The last argument turns exceptions off: a broken line comes back as a discarded value.
        // contains is false for anything but an object, so a bare number or an array is reported
        // as well.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("seq")) {
            // ADD_FAILURE marks the test as failed without leaving the function, so later broken
            // lines are reported in the same run.
            ADD_FAILURE() << path.filename() << ": not a whole event line: " << line;
            continue;
        }
        out.push_back(j["seq"].get<int64_t>());
    }
    return out;
}

// Builds an event whose content depends on the arguments alone: LevelUp(3) has frame 30 and coin 1
// each time. This is what lets tests compare whole files, or a line with FormatLine.
AnalyticsEvent LevelUp(int64_t seq, int64_t coin = 1) {
    AnalyticsEvent e;
    e.seq = seq;
    e.frame = seq * 10;
    e.kind = AnalyticsEventKind::LevelUp;
    e.name = "LevelUP";
    e.params = {{"coin", coin}};
    return e;
}

// Turning writeUtc off keeps the wall clock out of the lines; with it on, two equal runs would
// differ in their bytes.
JsonLinesAnalytics::Options Headless(const fs::path& dir) {
    JsonLinesAnalytics::Options o;
    o.folder = dir.string();
    o.writeUtc = false;
    return o;
}

/// Holds the writer thread inside its first line until Release.
struct WriterGate {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, open = false;

    // The closure holds a pointer to this gate, so the gate has to outlive the sink that calls it.
    // Since open is never set back, calls after Release pass straight through.
    std::function<void()> Hook() {
        return [this] {
            std::unique_lock lock(m);
            entered = true;
            cv.notify_all();
            // wait gives up the mutex while it blocks, which is what lets WaitEntered and Release
            // lock it. The predicate also handles spurious wakeups and a Release that came first.
            cv.wait(lock, [this] { return open; });
        };
    }
    bool WaitEntered() {
        std::unique_lock lock(m);
        // The predicate is true at once if the writer arrived before the test got here. After 10 s
        // without it the result is false, so a writer that never starts fails the test instead of
        // hanging it.
        return cv.wait_for(lock, 10s, [this] { return entered; });
    }
    void Release() {
        // open changes under the mutex, so the writer cannot check it, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};

TEST(JsonLinesFileTest, AppendsOneLinePerEventAndEqualRunsWriteEqualFiles) {
    TempFolder a, b;
    for (const fs::path& dir : {a.path, b.path}) {
        // The sink lives for one turn of the loop. Its destructor has to finish the file, as
        // ReadAll runs below without a Drain.
        JsonLinesAnalytics sink(Headless(dir));
        for (int64_t i = 1; i <= 5; ++i) sink.Write(LevelUp(i, i));
    }
    std::string text = ReadAll(a.path / "analytics.jsonl");
    EXPECT_EQ(text, ReadAll(b.path / "analytics.jsonl"));
    EXPECT_EQ(Seqs(a.path / "analytics.jsonl"), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');

    {
        JsonLinesAnalytics again(Headless(a.path));
        again.Write(LevelUp(6));
    }
    EXPECT_EQ(Seqs(a.path / "analytics.jsonl"), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}))
        << "a new run appends";
}

TEST(JsonLinesFileTest, InteractiveLinesCarryTheTimeAfterTheFrame) {
    TempFolder dir;
    JsonLinesAnalytics::Options o = Headless(dir.path);
    o.writeUtc = true;
    { JsonLinesAnalytics(o).Write(LevelUp(1)); }
    auto lines = Lines(dir.path / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    // ordered_json keeps the keys in the order of the text. The plain json type sorts them by name
    // and would hide a misplaced utc.
    auto j = nlohmann::ordered_json::parse(lines[0]);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"seq", "frame", "utc", "event", "name", "params"}));
}

TEST(JsonLinesFileTest, LineCutByACrashGetsItsNewlineFirst) {
    TempFolder dir;
    fs::path file = dir.path / "analytics.jsonl";
    // The second object stops in the middle and has no newline, as after a process died while
    // writing. The temporary stream is closed at the end of the statement, before the sink opens
    // the file.
    std::ofstream(file, std::ios::binary)
        << R"({"seq":1,"frame":0,"event":"game_start","params":{}})"
        << "\n"
        << R"({"seq":2,"fra)";
    { JsonLinesAnalytics(Headless(dir.path)).Write(LevelUp(1)); }
    auto lines = Lines(file);
    // Three lines mean a newline was put in before the new event. Without it the event would be
    // glued to the cut text, giving two lines and an event nobody can parse.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], R"({"seq":2,"fra)") << "the cut line is left as it is";
    EXPECT_EQ(lines[2], JsonLinesAnalytics::FormatLine(LevelUp(1)));
}

TEST(JsonLinesFileTest, OpeningNeverRotatesOrChangesAnOversizedFile) {
    TempFolder dir;
    fs::path file = dir.path / "analytics.jsonl";
    // 6000 characters and a newline make 6001 bytes, above the 4096 limit set below. The closing
    // newline matters: without it the sink would have a cut line to complete, and the file would
    // change for that reason.
    std::string old(6000, 'x');
    old += "\n";
    std::ofstream(file, std::ios::binary) << old;
    JsonLinesAnalytics::Options o = Headless(dir.path);
    o.maxFileBytes = 4096;
    { JsonLinesAnalytics sink(o); }
    EXPECT_EQ(ReadAll(file), old);
    EXPECT_FALSE(fs::exists(dir.path / "analytics.1.jsonl"));
}

TEST(JsonLinesFileTest, RotatesIntoOneBackupOfWholeLines) {
    TempFolder dir;
    JsonLinesAnalytics::Options o = Headless(dir.path);
    // At about 80 bytes a line some 12 lines fit in 1024 bytes, so 60 lines fill about five files.
    // Only two may remain, which shows that a newer backup replaces the older one.
    o.maxFileBytes = 1024;
    const int64_t count = 60;  // about 80 bytes a line: several rotations
    {
        JsonLinesAnalytics sink(o);
        for (int64_t i = 1; i <= count; ++i) sink.Write(LevelUp(i));
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path))
        files.push_back(entry.path().filename());
    // directory_iterator gives entries in no particular order, so the names are sorted before the
    // comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"analytics.1.jsonl", "analytics.jsonl"}));
    EXPECT_LE(fs::file_size(dir.path / "analytics.jsonl"), 1024u);
    EXPECT_LE(fs::file_size(dir.path / "analytics.1.jsonl"), 1024u);
    // The backup holds the older lines, so it goes first. Joined, both files must run without a
    // gap up to 60; the first seq is left open because earlier backups have been replaced.
    std::vector<int64_t> seqs = Seqs(dir.path / "analytics.1.jsonl");
    std::vector<int64_t> current = Seqs(dir.path / "analytics.jsonl");
    seqs.insert(seqs.end(), current.begin(), current.end());
    ASSERT_FALSE(seqs.empty());
    EXPECT_EQ(seqs.back(), count);
    for (size_t i = 1; i < seqs.size(); ++i)
        EXPECT_EQ(seqs[i], seqs[i - 1] + 1) << "no line lost across the rotation";
}

TEST(JsonLinesFileTest, FullQueueDropsTheOldestAndTheFrameNeverWaits) {
    TempFolder dir;
    WriterGate gate;
    JsonLinesAnalytics::Options o = Headless(dir.path);
    o.queueLines = 16;
    o.beforeWrite = gate.Hook();
    ScopedLogCapture logs;
    // Declared after the gate and the log capture, so it is destroyed before them: the writer may
    // still call the hook until the sink is gone.
    JsonLinesAnalytics sink(o);
    sink.Write(LevelUp(1));
    ASSERT_TRUE(gate.WaitEntered());
    // The writer is stuck inside line 1. A blocking queue would hang the sender on line 18.
    auto sender = std::async(std::launch::async, [&] {
        for (int64_t i = 2; i <= 100; ++i) sink.Write(LevelUp(i));
    });
    bool returned = sender.wait_for(20s) == std::future_status::ready;
    // The gate opens before the assertion on purpose. Leaving the test with it closed would hang,
    // because the future from std::async waits for the sender in its destructor and the writer
    // would still be blocked.
    gate.Release();
    ASSERT_TRUE(returned) << "Write waited for the writer";
    // The sink is still alive, so Drain is what makes the file complete enough to read.
    ASSERT_TRUE(sink.Drain(10s));
    std::vector<int64_t> expected{1};
    for (int64_t i = 85; i <= 100; ++i) expected.push_back(i);
    EXPECT_EQ(Seqs(dir.path / "analytics.jsonl"), expected) << "the newest 16 kept";
    EXPECT_EQ(logs.Count(Level::Error, "oldest events dropped"), 1);
}

TEST(JsonLinesFileTest, ExitWritesEverythingStillQueued) {
    TempFolder dir;
    JsonLinesAnalytics::Options o = Headless(dir.path);
    // At 100 microseconds or more a line, 300 lines take at least 30 ms to write, far longer than
    // queueing them. The sink is therefore destroyed with many lines waiting, and its destructor
    // must write them.
    o.beforeWrite = [] { std::this_thread::sleep_for(100us); };  // a slow disk
    {
        JsonLinesAnalytics sink(o);
        for (int64_t i = 1; i <= 300; ++i) sink.Write(LevelUp(i));
    }
    EXPECT_EQ(Seqs(dir.path / "analytics.jsonl").size(), 300u);
}

TEST(JsonLinesFileTest, FolderThatCannotHoldTheFileGivesOneErrorLine) {
    TempFolder dir;
    // The folder option points at a regular file, so neither a directory nor a file can be created
    // beneath it.
    fs::path notAFolder = dir.path / "plain-file";
    std::ofstream(notAFolder) << "x";
    ScopedLogCapture logs;
    {
        JsonLinesAnalytics::Options o = Headless(notAFolder);
        JsonLinesAnalytics sink(o);
        for (int64_t i = 1; i <= 5; ++i) sink.Write(LevelUp(i));
        // Drain still succeeds: events that cannot be written are used up and do not stay queued
        // for ever.
        EXPECT_TRUE(sink.Drain(10s));
    }
    EXPECT_EQ(logs.Count(Level::Error, "analytics"), 1) << ::testing::PrintToString(logs.errors());
    EXPECT_EQ(logs.Count(Level::Error, "plain-file"), 1) << "the line names the file";
}

/// Caps the size of files the process may write at what `file` holds now, so the next write
/// fails as on a full disk. Process-wide, so the writer thread is caught too.
class ScopedDiskFull {
public:
    // Measures the file at this moment, so the sink must be drained first; otherwise lines still
    // on their way would make the size, and thus the limit, arbitrary.
    explicit ScopedDiskFull(const fs::path& file) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing us
        rlimit full = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        full.rlim_cur = static_cast<rlim_t>(fs::file_size(file));
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~ScopedDiskFull() {
        // The limit goes back before the signal handler. The other way round, a write in between
        // could meet the limit with SIGXFSZ at its default action, which ends the process.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit and the handler a second time, possibly in the middle of
    // another scope.
    ScopedDiskFull(const ScopedDiskFull&) = delete;
    ScopedDiskFull& operator=(const ScopedDiskFull&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

TEST(JsonLinesFileTest, DiskFullIsOneErrorLinePerEpisodeAndSeqGapsShow) {
    TempFolder dir;
    fs::path file = dir.path / "analytics.jsonl";
    ScopedLogCapture logs;
    JsonLinesAnalytics sink(Headless(dir.path));
    sink.Write(LevelUp(1));
    ASSERT_TRUE(sink.Drain(10s));
    {
        ScopedDiskFull full(file);
        for (int64_t i = 2; i <= 4; ++i) sink.Write(LevelUp(i));
        // Draining inside the scope makes the three writes fail while the limit holds; left for
        // later, they could succeed after it is lifted.
        ASSERT_TRUE(sink.Drain(10s));
    }
    EXPECT_EQ(logs.Count(Level::Error, "write failed"), 1)
        << ::testing::PrintToString(logs.errors());
    EXPECT_EQ(logs.Count(Level::Error, "analytics.jsonl"), 1) << "the line names the file";

    // This successful write ends the first episode, so the next failure is reported again.
    sink.Write(LevelUp(5));
    ASSERT_TRUE(sink.Drain(10s));
    EXPECT_EQ(Seqs(file), (std::vector<int64_t>{1, 5})) << "lost events leave a gap in seq";
    {
        ScopedDiskFull full(file);
        sink.Write(LevelUp(6));
        sink.Write(LevelUp(7));
        ASSERT_TRUE(sink.Drain(10s));
    }
    // The capture is never cleared, so the count adds up: one line for events 2 to 4 and one for 6
    // and 7.
    EXPECT_EQ(logs.Count(Level::Error, "write failed"), 2) << "a new episode, one more line";
    sink.Write(LevelUp(8));
    ASSERT_TRUE(sink.Drain(10s));
    EXPECT_EQ(Seqs(file), (std::vector<int64_t>{1, 5, 8}));
}

TEST(JsonLinesFileTest, DeviceThatRefusesEveryWriteCostsOneLine) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempFolder dir;
    // /dev/full can be opened but fails each write with "no space left", so the trouble starts at
    // writing, not at opening. Removing the folder later deletes the link, not the device.
    fs::create_symlink("/dev/full", dir.path / "analytics.jsonl");
    ScopedLogCapture logs;
    {
        JsonLinesAnalytics sink(Headless(dir.path));
        for (int64_t i = 1; i <= 20; ++i) sink.Write(LevelUp(i));
    }
    // No write succeeds in between, so all 20 events belong to one episode.
    EXPECT_EQ(logs.Count(Level::Error, "analytics"), 1) << ::testing::PrintToString(logs.errors());
}

TEST(JsonLinesFileTest, FailedRotationDropsTheLineOnceAndWritingGoesOn) {
    TempFolder dir;
    // The backup name is taken by a folder that cannot be replaced.
    fs::create_directories(dir.path / "analytics.1.jsonl" / "keep");
    JsonLinesAnalytics::Options o = Headless(dir.path);
    // About 12 lines of 80 bytes fit, so the 15 events reach the limit once and the rotation runs
    // into the blocked backup name.
    o.maxFileBytes = 1024;
    ScopedLogCapture logs;
    const int64_t count = 15;  // one rotation's worth of lines and a few more
    {
        JsonLinesAnalytics sink(o);
        for (int64_t i = 1; i <= count; ++i) sink.Write(LevelUp(i));
    }
    EXPECT_EQ(logs.Count(Level::Error, "analytics"), 1) << ::testing::PrintToString(logs.errors());
    // Only the last seq is checked, since the event that met the failed rotation may be missing
    // from the file.
    std::vector<int64_t> seqs = Seqs(dir.path / "analytics.jsonl");
    ASSERT_FALSE(seqs.empty());
    EXPECT_EQ(seqs.back(), count) << "events after the failure are written";
    EXPECT_TRUE(fs::exists(dir.path / "analytics.1.jsonl" / "keep"));
}

}  // namespace
}  // namespace tt

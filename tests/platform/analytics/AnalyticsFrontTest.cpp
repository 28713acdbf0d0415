// The front: stamping, the six calls, the accessor and the off switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/NullAnalytics.h"
#include "platform/analytics/ScopedRecordingAnalytics.h"
#include "platform/core/Scene.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using K = AnalyticsEventKind;

// A fresh folder for one test, removed with its contents at the end. If it cannot be made the path
// stays empty, which is why tests assert on the path before using it.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // mkdtemp replaces the X characters in place, so it needs a writable string, and the path
        // is read from that same string afterwards.
        std::string pattern = (fs::temp_directory_path() / "tt-analytics-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code form reports failure without throwing, since an exception leaving a
        // destructor would end the program.
        fs::remove_all(path, ec);
    }
    bool empty() const { return fs::is_empty(path); }
};

// Binary mode keeps line endings as written, so the comparison is exact to the byte. A file that
// cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AnalyticsFrontTest, SixCallsCarryTheirArguments) {
    // Takes the front's events for as long as it lives, and its numbering starts at 1, so the
    // sequence numbers below do not depend on earlier tests.
    ScopedRecordingAnalytics recorded;
    Analytics& a = Analytics::Get();
    a.GameStart();
    a.LevelStart("stage");
    a.LevelUp("LevelUP", {{"coin", 5}});
    a.LevelComplete("stage");
    a.GameOver();
    a.AdOffer(true, AdNetwork::Platform, std::nullopt, {{"failled", "retry"}});

    const auto& e = recorded.events();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].kind, K::GameStart);
    EXPECT_EQ(e[1].kind, K::LevelStart);
    EXPECT_EQ(e[1].name, "stage");
    EXPECT_EQ(e[2].kind, K::LevelUp);
    EXPECT_EQ(e[2].params, (AnalyticsParams{{"coin", 5}}));
    EXPECT_EQ(e[3].kind, K::LevelComplete);
    EXPECT_EQ(e[4].kind, K::GameOver);
    EXPECT_FALSE(e[4].name.has_value());
    EXPECT_EQ(e[5].kind, K::AdOffer);
    EXPECT_TRUE(e[5].rewarded);
    EXPECT_FALSE(e[5].placement.has_value());
    // Numbers follow the order of the calls without gaps: index 0 has 1 and index 5 has 6.
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].seq, static_cast<int64_t>(i + 1));
    EXPECT_EQ(recorded.lines()[2],
              R"({"seq":3,"frame":0,"event":"level_up","name":"LevelUP","params":{"coin":5}})")
        << "the recorder and the file agree";
}

TEST(AnalyticsFrontTest, FrameComesFromTheActiveScene) {
    ScopedRecordingAnalytics recorded;
    {
        Scene scene;
        Scene::SetActive(&scene);
        // The stamp is the scene's frame count at the moment of the call: 7 after the first run,
        // then 7 + 3 = 10.
        scene.RunFrames(7);
        Analytics::Get().GameStart();
        scene.RunFrames(3);
        Analytics::Get().LevelStart("stage");
    }
    // The scene has gone out of scope, so no active scene is left for the next event and its frame
    // is 0.
    Scene::SetActive(nullptr);
    Analytics::Get().GameOver();
    ASSERT_EQ(recorded.events().size(), 3u);
    EXPECT_EQ(recorded.events()[0].frame, 7);
    EXPECT_EQ(recorded.events()[1].frame, 10);
    EXPECT_EQ(recorded.events()[2].frame, 0) << "no scene, frame 0";
}

TEST(AnalyticsFrontTest, RecorderScopesNestAndEachStartsAtOne) {
    ScopedRecordingAnalytics outer;
    Analytics::Get().GameStart();
    Analytics::Get().LevelStart("stage");
    {
        // The inner recorder takes over both the sink and the count. When it goes, the outer one
        // resumes after its two events, so the next is number 3.
        ScopedRecordingAnalytics inner;
        Analytics::Get().GameOver();
        ASSERT_EQ(inner.events().size(), 1u);
        EXPECT_EQ(inner.events()[0].seq, 1);
    }
    Analytics::Get().LevelUp("stage");
    ASSERT_EQ(outer.events().size(), 3u) << "the inner event went to the inner recorder only";
    EXPECT_EQ(outer.events()[2].seq, 3) << "the outer count came back";
}

TEST(AnalyticsFrontTest, OwnedSinkGetsEventsWhenNoRecorderIsInstalled) {
    auto sink = std::make_unique<RecordingAnalytics>();
    // Kept because ownership moves to the front on the next line. The pointer is valid only until
    // the sink is replaced below.
    RecordingAnalytics* raw = sink.get();
    Analytics::Get().SetSink(std::move(sink));
    // With no recorder the count carries on from whatever ran earlier in the process, so the test
    // compares with the last number instead of assuming 1.
    int64_t before = Analytics::Get().lastSeq();
    Analytics::Get().LevelUp("LevelUP", {{"pierece", 2}});
    ASSERT_EQ(raw->events().size(), 1u);
    EXPECT_EQ(raw->events()[0].seq, before + 1);
    Analytics::Get().SetSink(nullptr);
    // Passing null installs a NullAnalytics rather than leaving no sink, so sink() can still
    // return a reference.
    EXPECT_NE(dynamic_cast<NullAnalytics*>(&Analytics::Get().sink()), nullptr);
}

TEST(AnalyticsFrontTest, OffSwitchWritesAndTouchesNoFile) {
    TempFolder dir;
    ASSERT_FALSE(dir.path.empty());
    // With both flags false, the calls between Start and Stop must leave the folder empty, without
    // even an empty file.
    Analytics::Get().Start({dir.path.string(), false, false});
    Analytics::Get().GameStart();
    Analytics::Get().LevelStart("stage");
    Analytics::Get().Stop();
    EXPECT_TRUE(dir.empty());
}

TEST(AnalyticsFrontTest, StartedHeadlessWritesTheFileWithoutWallClock) {
    TempFolder dir;
    ASSERT_FALSE(dir.path.empty());
    Analytics::Get().Start({dir.path.string(), true, true});
    // Worked out before the event is sent, because the number in the file depends on the events
    // sent earlier in the process.
    int64_t seq = Analytics::Get().lastSeq() + 1;
    Analytics::Get().GameStart();
    Analytics::Get().Stop();  // drains
    // The whole file is compared, so a second line, a missing newline or a utc key would fail.
    EXPECT_EQ(ReadAll(dir.path / "analytics.jsonl"),
              R"({"seq":)" + std::to_string(seq) +
                  R"(,"frame":0,"event":"game_start","params":{}})" + "\n");
}

}  // namespace
}  // namespace tt

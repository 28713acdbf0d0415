/*
 * Exercises coroutine tasks and delayed calls that belong to a component and advance with the
 * scene's frames. A task runs inside StartTask up to its first wait, then goes on from within
 * later frames, physics steps or an awaited inner task. Its life is tied to its owner: destroying
 * or deactivating the object, or a parent, ends it for good. Invoke and InvokeRepeating follow the
 * same clock and are cancelled by name or all together. Waits in seconds are tested by running a
 * frame more than the exact count, so that rounding doesn't decide the result.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/TaskScheduler.h"

namespace tt::test {
namespace {

constexpr float FRAME = 1.0f / 60.0f;

class Owner : public Component {
    TT_COMPONENT(Owner)
};

// Members initialise in declaration order, so the scene must stay above the object and the
// component made from it.
struct FrameTaskTest : ::testing::Test {
    Scene scene;
    GameObject* go = scene.CreateObject("Owner");
    Owner* owner = go->AddComponent<Owner>();
    std::vector<int64_t> resumedAt;  // frames completed when the task went on

    void Note() { resumedAt.push_back(scene.time().frameCount); }
};

TEST_F(FrameTaskTest, StartRunsUpToTheFirstWait) {
    // A coroutine lambda keeps its captures in the lambda object, not in the coroutine, so it is
    // held in a named variable that outlives the frames run below. A temporary lambda would leave
    // the resumed task with dangling captures.
    auto task = [this]() -> FrameTask {
        Note();
        co_await NextFrame{};
        Note();
    };
    owner->StartTask(task());
    EXPECT_EQ(resumedAt.size(), 1u);
    scene.Frame(FRAME);
    EXPECT_EQ(resumedAt.size(), 2u) << "the next frame resumes it";
}

TEST_F(FrameTaskTest, WaitFramesCountsWholeFramesAndZeroDoesNotWait) {
    struct Case { int64_t frames; int64_t expectedFrame; };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{-2, 0}}) {
        Scene s;
        Owner* o = s.CreateObject("O")->AddComponent<Owner>();
        int64_t at = -1;
        auto task = [&s, &at](int64_t n) -> FrameTask {
            co_await WaitFrames{n};
            // frameCount counts completed frames, so the running one is added by hand.
            // WaitFrames{0} goes on inside StartTask, outside a frame, and gives 0 + 0 = 0;
            // WaitFrames{1} resumes in the first frame and gives 0 + 1 = 1. A negative count acts
            // like zero.
            at = s.time().frameCount + (s.inFrame() ? 1 : 0);  // frames run, this one included
        };
        o->StartTask(task(c.frames));
        s.RunFrames(5, FRAME);
        EXPECT_EQ(at, c.expectedFrame) << "WaitFrames{" << c.frames << "}";
    }
}

TEST_F(FrameTaskTest, WaitSecondsUsesScaledGameTimeAndNeverEndsWithinTheCall) {
    bool done = false;
    auto task = [&]() -> FrameTask {
        co_await WaitSeconds{0.0f};
        done = true;
    };
    owner->StartTask(task());
    EXPECT_FALSE(done) << "a zero wait still yields";
    scene.Frame(FRAME);
    EXPECT_TRUE(done);

    done = false;
    auto longer = [&]() -> FrameTask {
        co_await WaitSeconds{1.0f};
        done = true;
    };
    scene.time().timeScale = 0.5f;
    owner->StartTask(longer());
    scene.RunFrames(90, FRAME);  // 1.5 s of real time is 0.75 s of game time
    EXPECT_FALSE(done);
    // 121 frames in all make about 2.017 s of real time, or 1.008 s at half speed, just past the
    // one second awaited.
    scene.RunFrames(31, FRAME);
    EXPECT_TRUE(done);
}

TEST_F(FrameTaskTest, UnscaledWaitIgnoresTimeScale) {
    bool done = false;
    auto task = [&]() -> FrameTask {
        co_await WaitSecondsUnscaled{0.5f};
        done = true;
    };
    scene.time().timeScale = 0.0f;
    owner->StartTask(task());
    // 31 frames are about 0.517 s unscaled. At time scale 0 the game clock stands still, so a
    // scaled wait would not end here.
    scene.RunFrames(31, FRAME);
    EXPECT_TRUE(done);
}

TEST_F(FrameTaskTest, WaitFixedStepResumesAfterThePhysicsStep) {
    int steps = 0;
    auto task = [&]() -> FrameTask {
        for (;;) {
            co_await WaitFixedStep{};
            ++steps;
        }
    };
    owner->StartTask(task());
    // 0.05 s holds two steps of 0.02 s, so the task resumes twice within one frame. The 0.01 s
    // left over is too short for a step, and the paused frame adds nothing to it.
    scene.Frame(0.05f);  // two steps
    EXPECT_EQ(steps, 2);
    scene.time().timeScale = 0.0f;
    scene.Frame(0.05f);
    EXPECT_EQ(steps, 2);
}

TEST_F(FrameTaskTest, WaitUntilChecksFromTheNextFrame) {
    // True from the start, to show that the condition is not accepted within the StartTask call
    // even when it already holds.
    bool flag = true;
    bool done = false;
    auto task = [&]() -> FrameTask {
        co_await WaitUntil{[&] { return flag; }};
        done = true;
    };
    owner->StartTask(task());
    EXPECT_FALSE(done);
    flag = false;
    scene.RunFrames(3, FRAME);
    EXPECT_FALSE(done);
    flag = true;
    scene.Frame(FRAME);
    EXPECT_TRUE(done);
}

TEST_F(FrameTaskTest, AwaitingATaskRunsItInsideAndContinuesWhenItEnds) {
    std::vector<std::string> order;
    auto inner = [&]() -> FrameTask {
        order.push_back("inner start");
        co_await WaitFrames{2};
        order.push_back("inner end");
    };
    auto outer = [&]() -> FrameTask {
        order.push_back("outer start");
        co_await inner();
        // Adds one because the running frame is not yet counted. The outer task goes on in the
        // same frame in which the inner one ends, frame 2, with no extra frame lost.
        order.push_back("outer end in frame " + std::to_string(scene.time().frameCount + 1));
    };
    owner->StartTask(outer());
    scene.RunFrames(3, FRAME);
    EXPECT_EQ(order, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end in frame 2"}));
}

TEST_F(FrameTaskTest, OwnerDestroyedOrDeactivatedMidWaitIsNeverResumed) {
    struct Case { const char* name; std::function<void(Scene&, GameObject*)> end; };
    for (const Case& c : {Case{"destroyed", [](Scene& s, GameObject* g) { s.Destroy(g); }},
                          Case{"deactivated", [](Scene&, GameObject* g) { g->SetActive(false); }},
                          Case{"parent deactivated", [](Scene&, GameObject* g) { g->parent()->SetActive(false); }}}) {
        Scene s;
        GameObject* parent = s.CreateObject("P");
        GameObject* g = s.CreateObject("O", parent);
        Owner* o = g->AddComponent<Owner>();
        bool resumed = false;
        auto task = [&]() -> FrameTask {
            co_await WaitFrames{2};
            resumed = true;
        };
        o->StartTask(task());
        // Uses up one of the two frames awaited, so the task is in the middle of its wait when the
        // owner goes.
        s.Frame(FRAME);
        // A Ref rather than the raw pointer, because in the destroyed case g dangles after the
        // frames below and may not be read.
        Ref<GameObject> alive = g;
        c.end(s, g);
        s.RunFrames(4, FRAME);
        EXPECT_FALSE(resumed) << c.name;
        EXPECT_EQ(s.tasks().taskCount(), 0u) << c.name;
        if (alive && !g->activeInHierarchy()) {
            // Reactivation does not bring an ended task back.
            g->SetActive(true);
            // Both are switched on because either may be the one that was turned off, and g is
            // active in the hierarchy only when both are.
            parent->SetActive(true);
            s.RunFrames(4, FRAME);
            EXPECT_FALSE(resumed) << c.name;
        }
    }
}

TEST_F(FrameTaskTest, TaskThatDestroysItsOwnObjectEndsCleanly) {
    int afterDestroy = 0;
    auto task = [&]() -> FrameTask {
        co_await NextFrame{};
        // Destruction is queued, so the coroutine keeps running to its next wait. It is dropped
        // there, and the increment is not reached.
        scene.Destroy(go);
        co_await NextFrame{};
        ++afterDestroy;
    };
    owner->StartTask(task());
    scene.RunFrames(4, FRAME);
    EXPECT_EQ(afterDestroy, 0);
    EXPECT_EQ(scene.tasks().taskCount(), 0u);
}

TEST_F(FrameTaskTest, TaskThatDeactivatesItsOwnObjectWhileRunningStops) {
    int steps = 0;
    auto task = [&]() -> FrameTask {
        ++steps;
        go->SetActive(false);  // ends this very task once it suspends
        co_await NextFrame{};
        ++steps;
    };
    // The body has already run up to its wait and switched its owner off when StartTask returns,
    // so the handle is false from the outset.
    TaskHandle h = owner->StartTask(task());
    EXPECT_FALSE(h);
    go->SetActive(true);
    scene.RunFrames(3, FRAME);
    EXPECT_EQ(steps, 1);
}

TEST_F(FrameTaskTest, StopEndsOneTaskAndHandleTurnsFalse) {
    int a = 0, b = 0;
    // Takes the counter as a parameter, so one lambda can serve two independent tasks.
    auto count = [](int& n) -> FrameTask {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    TaskHandle ha = owner->StartTask(count(a));
    TaskHandle hb = owner->StartTask(count(b));
    EXPECT_TRUE(ha);
    scene.RunFrames(2, FRAME);
    owner->StopTask(ha);
    EXPECT_FALSE(ha);
    EXPECT_TRUE(hb);
    scene.RunFrames(2, FRAME);
    // One count on starting plus two frames before the stop makes 3. The other task counts 1 + 4 =
    // 5, so stopping one leaves its neighbour alone.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
}

TEST_F(FrameTaskTest, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    log::ScopedLogCapture capture;
    go->SetActive(false);
    bool ran = false;
    auto task = [&]() -> FrameTask {
        ran = true;
        co_return;
    };
    EXPECT_FALSE(owner->StartTask(task()));
    // Calling task() only creates the coroutine; its body waits for StartTask, so a refused start
    // runs none of it.
    EXPECT_FALSE(ran);
    EXPECT_EQ(capture.Count(log::Level::Error, "task not started"), 1);
}

TEST_F(FrameTaskTest, DelayedCallsRunOnceWhenDueAndCancelAllStopsThem) {
    std::vector<std::string> calls;
    owner->Invoke("A", [&] { calls.push_back("A"); }, 0.5f);
    owner->Invoke("B", [&] { calls.push_back("B"); }, 1.0f);
    EXPECT_TRUE(owner->IsInvoking("A"));
    scene.RunFrames(31, FRAME);
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
    EXPECT_FALSE(owner->IsInvoking("A"));
    owner->CancelInvoke();
    // Takes game time to about 1.52 s, well past B's due time of 1.0 s, so B's absence comes from
    // the cancel and not from too short a run.
    scene.RunFrames(60, FRAME);
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
    EXPECT_FALSE(owner->IsInvoking());
}

TEST_F(FrameTaskTest, FirstDelayedCallCanCancelTheOthers) {
    // The game's clear handler is queued from several places; the first to run wins.
    int runs = 0;
    auto handler = [&] {
        ++runs;
        owner->CancelInvoke("ToClearResult");
    };
    // The first two fall due together, so the cancel must also drop a call that is due in the very
    // frame being processed, not just the one at 0.3 s.
    owner->Invoke("ToClearResult", handler, 0.1f);
    owner->Invoke("ToClearResult", handler, 0.1f);
    owner->Invoke("ToClearResult", handler, 0.3f);
    scene.RunFrames(40, FRAME);
    EXPECT_EQ(runs, 1);
}

TEST_F(FrameTaskTest, DelayedCallOfAGoneOwnerNeverRuns) {
    bool ran = false;
    owner->Invoke("X", [&] { ran = true; }, 0.1f);
    owner->InvokeRepeating("Y", [&] { ran = true; }, 0.1f, 0.1f);
    scene.Destroy(go);
    // Half a second, well past the 0.1 s at which both calls would have been due.
    scene.RunFrames(30, FRAME);
    EXPECT_FALSE(ran);
}

TEST_F(FrameTaskTest, RepeatingCallRunsEveryPeriod) {
    int runs = 0;
    owner->InvokeRepeating("Tick", [&] { ++runs; }, 0.0f, 0.25f);
    scene.RunFrames(61, FRAME);  // about 1 s: at 0, 0.25, 0.5, 0.75, 1.0
    EXPECT_EQ(runs, 5);
}

}  // namespace
}  // namespace tt::test

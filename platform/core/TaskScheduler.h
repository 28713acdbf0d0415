#pragma once
// The tasks and delayed calls of one scene. Components reach it through StartTask and Invoke.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"

namespace tt {

class Scene;

struct TaskRecord {
    enum class Wait { None, Frames, Seconds, SecondsUnscaled, FixedStep, Until };
    uint64_t id = 0;
    FrameTask::Handle root;
    std::coroutine_handle<> resumePoint;
    Ref<Component> owner;
    Wait wait = Wait::None;
    int64_t untilFrame = 0;
    double untilTime = 0;
    std::function<bool()> predicate;
    bool running = false;
    bool cancelled = false;
    bool done = false;
};

class TaskScheduler {
public:
    explicit TaskScheduler(Scene& scene) : scene_(scene) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    TaskHandle Start(Component& owner, FrameTask task);
    void Stop(uint64_t id);
    bool IsRunning(uint64_t id) const;
    /// Ends every task and delayed call of `owner` without running them.
    void CancelOwnedBy(const Component& owner);

    void Invoke(Component& owner, std::string name, std::function<void()> op, float delay,
                float repeat);
    void CancelInvoke(const Component& owner, std::string_view name, bool all);
    bool IsInvoking(const Component& owner, std::string_view name, bool any) const;

    /// Resumes the tasks waiting for the physics step that just ended.
    void AfterFixedStep();
    /// Resumes the tasks whose wait is over and runs the delayed calls that are due.
    void ResumeFrame();

    size_t taskCount() const;
    Scene& scene() const { return scene_; }
    /// Index of the frame running now, or of the last one between frames.
    int64_t CurrentFrame() const;

    /// The task being resumed right now (awaiters record their wait on it).
    static TaskRecord* Current();

private:
    void Resume(TaskRecord& r);
    void Finish(TaskRecord& r);
    void Compact();

    struct InvokeRecord {
        Ref<Component> owner;
        std::string name;
        std::function<void()> op;
        double due = 0;
        int64_t dueFrame = 0;
        float repeat = -1;
        bool cancelled = false;
    };

    Scene& scene_;
    std::vector<std::unique_ptr<TaskRecord>> tasks_;
    std::vector<InvokeRecord> invokes_;
    uint64_t nextId_ = 1;
    int depth_ = 0;  // nested resumes (a task starting another)
};

}  // namespace tt

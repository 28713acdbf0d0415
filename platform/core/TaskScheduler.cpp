/*
 * Runs one scene's coroutine tasks and delayed calls. Start runs a task at once up to its first
 * wait; SuspendCurrent stores the resume point and due condition on the current record, and
 * AfterFixedStep or ResumeFrame later continues it through Resume. The current record and
 * scheduler are globals set around each resume, so an awaiter needs no pointer to them. Finished
 * tasks and cancelled calls are first marked and later erased, which keeps indices and references
 * valid while task code runs.
 */
#include "platform/core/TaskScheduler.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace tt {
namespace {

TaskRecord* g_current = nullptr;
TaskScheduler* g_currentScheduler = nullptr;
// Shared by the schedulers of all scenes, so two scenes do not hand out the same id; 0 is left to
// mean no task.
uint64_t g_nextTaskId = 1;

// Ids of running tasks in every scene, so a TaskHandle can answer on its own.
std::unordered_set<uint64_t>& RunningIds() {
    static std::unordered_set<uint64_t> ids;
    return ids;
}

bool OwnerLive(const TaskRecord& r) {
    Component* c = r.owner.get();
    return c && !c->isDestroying() && c->gameObject()->activeInHierarchy();
}

}  // namespace

TaskHandle::operator bool() const { return id != 0 && RunningIds().count(id) != 0; }

std::coroutine_handle<> FrameTask::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    // A task awaited by another passes control straight back to it. With no continuation this is
    // the root, so the record is marked done and the no-op handle returns to Resume.
    if (auto next = h.promise().continuation) return next;
    if (g_current) g_current->done = true;
    return std::noop_coroutine();
}

void FrameTask::promise_type::unhandled_exception() {
    try {
        // Rethrown to read its type. Both handlers return normally, so the coroutine goes on to
        // its final suspend and a waiting parent continues as if the child had finished.
        throw;
    } catch (const std::exception& e) {
        log::Error("a frame task stopped on an exception: {}", e.what());
    } catch (...) {
        log::Error("a frame task stopped on an unknown exception");
    }
}

void detail::SuspendCurrent(std::coroutine_handle<> at, int kind, int64_t frames, double seconds,
                            std::function<bool()> predicate) {
    TaskRecord* r = g_current;
    if (!r || !g_currentScheduler) {
        log::Error("a frame task waited outside the frame loop; start it with StartTask");
        return;
    }
    const Time& time = g_currentScheduler->scene().time();
    // This may be the handle of a nested task, so a later resume continues at the innermost wait,
    // not at the root.
    r->resumePoint = at;
    // Every wait lasts at least until the next frame: "n frames" from the frame running now,
    // or from the last one when waiting between frames.
    r->untilFrame = g_currentScheduler->CurrentFrame() + std::max<int64_t>(frames, 1);
    // The time waits keep the frame bound too, so a wait of 0 seconds still yields until the next
    // frame. A fixed-step wait is resumed by its kind alone.
    switch (kind) {
        case 1: r->wait = TaskRecord::Wait::Frames; break;
        case 2:
            r->wait = TaskRecord::Wait::Seconds;
            r->untilTime = time.time + seconds;
            break;
        case 3:
            r->wait = TaskRecord::Wait::SecondsUnscaled;
            r->untilTime = time.unscaledTime + seconds;
            break;
        case 4: r->wait = TaskRecord::Wait::FixedStep; break;
        default:
            r->wait = TaskRecord::Wait::Until;
            r->predicate = std::move(predicate);
            break;
    }
}

TaskScheduler::~TaskScheduler() {
    for (auto& r : tasks_) {
        // Finish leaves root empty, so a finished record still in the list is not destroyed twice
        // here.
        RunningIds().erase(r->id);
        if (r->root) r->root.destroy();
    }
}

TaskRecord* TaskScheduler::Current() { return g_current; }

int64_t TaskScheduler::CurrentFrame() const {
    const Time& t = scene_.time();
    // Between frames frameCount is already the next frame's index. After ten completed frames it
    // is 10, so the last frame is 9 and a one-frame wait made there falls due at 10, the very next
    // frame.
    return scene_.inFrame() ? t.frameCount : t.frameCount - 1;
}

TaskHandle TaskScheduler::Start(Component& owner, FrameTask task) {
    if (!task.valid()) return {};
    if (!owner.gameObject()->activeInHierarchy() || owner.isDestroying()) {
        log::Error("{} on {}: task not started, its object is inactive or being destroyed",
                   owner.TypeName(), owner.gameObject()->name);
        return {};
    }
    auto record = std::make_unique<TaskRecord>();
    record->id = g_nextTaskId++;
    record->root = task.Release();
    record->resumePoint = record->root;
    record->owner = &owner;
    TaskRecord& r = *record;
    // Listed and registered before the first resume, so code inside the task can already stop it
    // or see it running. The vector holds pointers, so r stays valid if a nested Start makes it
    // grow.
    tasks_.push_back(std::move(record));
    RunningIds().insert(r.id);
    Resume(r);
    return {r.done ? 0 : r.id};
}

void TaskScheduler::Resume(TaskRecord& r) {
    TaskRecord* prevRecord = g_current;
    TaskScheduler* prevScheduler = g_currentScheduler;
    g_current = &r;
    g_currentScheduler = this;
    r.running = true;
    r.wait = TaskRecord::Wait::None;
    ++depth_;
    r.resumePoint.resume();
    --depth_;
    r.running = false;
    g_current = prevRecord;
    g_currentScheduler = prevScheduler;
    // A coroutine frame may be destroyed only while suspended, so a stop requested during the
    // resume is carried out here.
    if (r.done || r.cancelled) Finish(r);
}

void TaskScheduler::Finish(TaskRecord& r) {
    // done is set and root emptied before the frame is destroyed, since destructors of the task's
    // locals may call Stop or CancelOwnedBy and must find nothing left to finish.
    r.done = true;
    r.predicate = nullptr;
    RunningIds().erase(r.id);
    if (r.root) {
        auto root = std::exchange(r.root, {});
        root.destroy();
    }
}

void TaskScheduler::Stop(uint64_t id) {
    for (auto& r : tasks_) {
        if (r->id != id || r->done) continue;
        if (r->running)
            r->cancelled = true;  // finished once it suspends
        else
            Finish(*r);
    }
}

bool TaskScheduler::IsRunning(uint64_t id) const { return RunningIds().count(id) != 0; }

void TaskScheduler::CancelOwnedBy(const Component& owner) {
    for (auto& r : tasks_) {
        if (r->done || r->owner.get() != &owner) continue;
        if (r->running)
            r->cancelled = true;
        else
            Finish(*r);
    }
    for (InvokeRecord& inv : invokes_)
        if (inv.owner.get() == &owner) inv.cancelled = true;
}

void TaskScheduler::Invoke(Component& owner, std::string name, std::function<void()> op,
                           float delay, float repeat) {
    if (!op) return;
    const Time& t = scene_.time();
    invokes_.push_back({&owner, std::move(name), std::move(op), t.time + std::max(delay, 0.0f),
                        CurrentFrame() + 1, repeat, false});
}

void TaskScheduler::CancelInvoke(const Component& owner, std::string_view name, bool all) {
    for (InvokeRecord& inv : invokes_)
        if (inv.owner.get() == &owner && (all || inv.name == name)) inv.cancelled = true;
}

bool TaskScheduler::IsInvoking(const Component& owner, std::string_view name, bool any) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeRecord& inv) {
        return !inv.cancelled && inv.owner.get() == &owner && (any || inv.name == name);
    });
}

void TaskScheduler::AfterFixedStep() {
    const size_t count = tasks_.size();
    for (size_t i = 0; i < count; ++i) {
        TaskRecord& r = *tasks_[i];
        if (r.done || r.running || r.wait != TaskRecord::Wait::FixedStep) continue;
        if (!OwnerLive(r)) { Finish(r); continue; }
        Resume(r);
    }
    // During a nested resume an outer loop may still be indexing tasks_, so erasing waits until no
    // resume is active.
    if (depth_ == 0) Compact();
}

void TaskScheduler::ResumeFrame() {
    const Time& t = scene_.time();
    const size_t count = tasks_.size();
    for (size_t i = 0; i < count; ++i) {
        TaskRecord& r = *tasks_[i];
        if (r.done || r.running) continue;
        // An inactive owner ends the task instead of pausing it; activating the object again does
        // not bring it back.
        if (!OwnerLive(r)) { Finish(r); continue; }
        bool ready = false;
        switch (r.wait) {
            case TaskRecord::Wait::Frames: ready = t.frameCount >= r.untilFrame; break;
            case TaskRecord::Wait::Seconds:
                // The margin absorbs rounding in a summed clock: ten additions of 0.1 give
                // 0.9999999999999999, which still ends a one-second wait.
                ready = t.frameCount >= r.untilFrame && t.time + 1e-9 >= r.untilTime;
                break;
            case TaskRecord::Wait::SecondsUnscaled:
                ready = t.frameCount >= r.untilFrame && t.unscaledTime + 1e-9 >= r.untilTime;
                break;
            case TaskRecord::Wait::Until:
                ready = t.frameCount >= r.untilFrame && (!r.predicate || r.predicate());
                break;
            case TaskRecord::Wait::FixedStep:
            case TaskRecord::Wait::None: break;
        }
        // The predicate may have ended this task (by deactivating its owner).
        if (ready && !r.done && OwnerLive(r)) Resume(r);
    }

    // Delayed calls; an operation may add more, which wait for a later frame.
    const size_t invokeCount = invokes_.size();
    for (size_t i = 0; i < invokeCount; ++i) {
        if (invokes_[i].cancelled) continue;
        Component* owner = invokes_[i].owner.get();
        if (!owner || owner->isDestroying() || !owner->gameObject()->activeInHierarchy()) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (t.frameCount < invokes_[i].dueFrame || t.time + 1e-9 < invokes_[i].due) continue;
        // Copied out because the operation may call Invoke, and a growing vector would move the
        // stored function while it runs.
        std::function<void()> op = invokes_[i].op;
        if (invokes_[i].repeat > 0) {
            // Counted from the planned time, so late frames cause no drift. With due 1.0 and
            // repeat 0.5, a frame at 1.6 runs the call and sets 1.5; the next frame runs it again,
            // as the frame bound allows one call per frame.
            invokes_[i].due += invokes_[i].repeat;
            invokes_[i].dueFrame = CurrentFrame() + 1;
        } else {
            invokes_[i].cancelled = true;
        }
        op();
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeRecord& inv) { return inv.cancelled; }),
                   invokes_.end());
    if (depth_ == 0) Compact();
}

void TaskScheduler::Compact() {
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& r) { return r->done; }),
                 tasks_.end());
}

size_t TaskScheduler::taskCount() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& r) { return !r->done; }));
}

}  // namespace tt

#pragma once
// Routines resumed by the frame loop (C++20 coroutines):
//     FrameTask Blink(Ref<GameObject> light) {
//         co_await WaitSeconds{0.5f};
//         if (!light) co_return;          // the world may have changed during the wait
//         light->SetActive(false);
//     }
// A task belongs to the component that started it and is destroyed, without resuming, when
// that component's object is destroyed or deactivated.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace tt {

struct TaskRecord;

class FrameTask {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        FrameTask get_return_object() {
            return FrameTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    FrameTask() = default;
    explicit FrameTask(Handle h) : handle_(h) {}
    FrameTask(FrameTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    FrameTask& operator=(FrameTask&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~FrameTask() {
        if (handle_) handle_.destroy();
    }
    FrameTask(const FrameTask&) = delete;
    FrameTask& operator=(const FrameTask&) = delete;

    bool valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a task runs it inside the awaiting one; the awaiter continues when it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

namespace detail {
/// Records the wait of the running task; logs an error outside a scheduled task.
void SuspendCurrent(std::coroutine_handle<> at, int kind, int64_t frames, double seconds,
                    std::function<bool()> predicate);
}  // namespace detail

/// Resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::SuspendCurrent(h, 1, 1, 0, {}); }
    void await_resume() const noexcept {}
};

/// Resumes `frames` frames later; 0 or less does not wait.
struct WaitFrames {
    int64_t frames;
    bool await_ready() const noexcept { return frames <= 0; }
    void await_suspend(std::coroutine_handle<> h) const { detail::SuspendCurrent(h, 1, frames, 0, {}); }
    void await_resume() const noexcept {}
};

/// Resumes once `seconds` of scaled game time have passed, never sooner than the next frame.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, 2, 0, seconds, {});
    }
    void await_resume() const noexcept {}
};

/// Like WaitSeconds, in unscaled time (screens that run while the game is slowed).
struct WaitSecondsUnscaled {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, 3, 0, seconds, {});
    }
    void await_resume() const noexcept {}
};

/// Resumes right after the next physics step.
struct WaitFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::SuspendCurrent(h, 4, 0, 0, {}); }
    void await_resume() const noexcept {}
};

/// Resumes on the first frame (from the next one on) on which `predicate` holds.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, 5, 0, 0, predicate);
    }
    void await_resume() const noexcept {}
};

}  // namespace tt

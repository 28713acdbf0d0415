#pragma once
// Code that drives a run from inside the frame loop, as the built-in player does: it sees the
// running scene before and after every frame and says when the run is over.
namespace tt {
class Scene;
}

namespace tt::app {

class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    /// Before each frame's input is taken, with the running scene (the start scene first, the
    /// main scene once it is active). False ends the run before that frame.
    virtual bool BeforeFrame(Scene& scene) = 0;
    /// After each frame, with the scene that is running now.
    virtual void AfterFrame(Scene& /*scene*/) {}
    /// The exit code once BeforeFrame has ended the run (0 when all went as asked).
    virtual int ExitCode() const { return 0; }
};

}  // namespace tt::app

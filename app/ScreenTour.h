#pragma once
// Reaches one named screen of the running game and takes its picture: `--screen NAME
// --screenshot FILE`. It drives the game through its own paths, injected taps where they are
// cheap (title, selection, aiming, fire, leave buttons) and the controller's own operations
// where play would be long (a clear, a failure), then waits for the screen's entry animation
// to settle. It is the app's frame driver, like the built-in player.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FrameDriver.h"
#include "platform/core/Locale.h"
#include "platform/math/Math.h"

namespace tt {
class Button;
class GameManager;
class GameObject;
class Scene;
class Store;
}  // namespace tt

namespace tt::app {

class ScreenTour : public FrameDriver {
public:
    /// Frames a screen is left to settle after the route reaches it (1.5 s at 60 frames/s):
    /// the longest entry slide or pop of any screen is shorter.
    static constexpr int SETTLE_FRAMES = 90;
    /// Frames a route may take before the tour gives up (the longest, the presentation after
    /// the boss, takes about 700).
    static constexpr int ROUTE_LIMIT_FRAMES = 30 * 60;
    /// The wall clock of a tour run: fixed, plus the run's game time.
    static constexpr LocalDateTime TOUR_START{2026, 6, 1, 12, 0, 0};

    struct Entry {
        const char* name;
        const char* what;
    };
    /// Every screen the tour can reach, in the order `--screen list` prints them.
    static const std::vector<Entry>& Screens();
    static bool Known(const std::string& name);
    static void PrintList(std::ostream& out);

    /// The stored state `screen` starts from: privacy accepted, 1250 coins, one cleared cycle,
    /// and "LoginTime" two hours before `now` where a reward is wanted (else `now`).
    static void SeedStore(Store& store, const std::string& screen, const LocalDateTime& now);
    /// main()'s call for `--screen`: lists, or seeds a fresh data folder (unless one is given)
    /// and runs the game with the tour as its driver.
    static int RunGame(Options options);

    /// `extraFrames` are added to the settling; `file` empty takes no picture (tests).
    ScreenTour(std::string screen, int extraFrames, std::string file);

    bool BeforeFrame(Scene& scene) override;
    void AfterFrame(Scene& scene) override;
    int ExitCode() const override { return failed_ ? 1 : 0; }

    /// The route has reached the screen and it has settled.
    bool arrived() const { return step_ >= steps_.size() && settleLeft_ <= 0; }
    bool failed() const { return failed_; }
    /// What the tour waits for now, for error lines and tests.
    const std::string& waitingFor() const { return waitingFor_; }

private:
    /// One leg of a route: true once done. Called once per frame until then.
    using Step = std::function<bool(GameManager&)>;

    void BuildRoute();
    void Add(std::string what, Step step) { steps_.push_back({std::move(what), std::move(step)}); }
    /// Taps `find()`'s button once it can be tapped and has stood still for a moment.
    void AddTap(std::string what, std::function<Button*(GameManager&)> find);
    void AddWait(std::string what, std::function<bool(GameManager&)> done);
    void AddFrames(int frames);
    void AddTitleToGame();
    void AddAimAndFire();

    bool TapButton(Button* button);
    bool TapPlayField(GameManager& gm);
    void Tap(Vec2 pixels);
    bool TakePicture();

    std::string screen_;
    std::string file_;
    struct Leg {
        std::string what;
        Step step;
    };
    std::vector<Leg> steps_;
    size_t step_ = 0;
    int settleLeft_ = SETTLE_FRAMES;
    int stillFrames_ = 0;
    int frames_ = 0;
    bool lifting_ = false;
    Vec2 tapPixels_{0.0f};
    bool pictureTaken_ = false;
    bool failed_ = false;
    std::string waitingFor_;
};

}  // namespace tt::app

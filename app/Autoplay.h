#pragma once
// The built-in player: plays stages of the running game through the same input path as a
// person (taps at window pixels through InputInjector), one decision per frame, and reports
// each stage on its output stream. It is the app's frame driver: the frame loop calls it around
// every frame, and it finds the game through GameManager::Instance().
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FrameDriver.h"
#include "platform/math/Math.h"

namespace tt {
class GameManager;
class GameObject;
class Scene;
class Selectable;
}  // namespace tt

namespace tt::app {

class Autoplay : public FrameDriver {
public:
    /// Game seconds without any visible change after which the run is given up.
    static constexpr float STALL_SECONDS = 90.0f;
    /// Game seconds a stage may last, or the way to the next stage may take, changes or not.
    static constexpr float STAGE_LIMIT_SECONDS = 600.0f;
    /// Frames a screen must stay unchanged before the player acts on it, so sliding panels
    /// and appearing buttons have come to rest (a person waits for them as well).
    static constexpr int SETTLE_FRAMES = 20;
    /// Frames between two actions.
    static constexpr int ACTION_GAP_FRAMES = 6;

    /// What one stage looked like from the player's seat.
    struct StageRecord {
        int number = 0;  ///< 1-based, in the order played
        int position = 0;  ///< progress position when the stage started
        std::string stageType;
        std::string templateName;
        std::string fireType;
        int shots = 0;
        int blocksBroken = 0;
        int blocksTotal = 0;
        int coinsBefore = 0;
        int coinsAfter = 0;
        bool cleared = false;
        int frames = 0;  ///< game frames from the stage's start to its result
        /// Wall-clock time of each of those frames: for stderr and benchmarks, never stdout.
        std::vector<double> frameMilliseconds;
    };

    /// `stages` stages are played; `seed` drives the player's own choices (aim points, fire
    /// types), apart from the game's random draws. Stage lines and the summary go to `out`,
    /// frame times and errors to `err`.
    Autoplay(int stages, uint64_t seed, std::ostream& out, std::ostream& err, float frameSeconds = 1.0f / 60.0f);

    /// Every tap, with the frame and the screen it was meant for, goes to `trace` (null: off).
    void SetTrace(std::ostream* trace) { trace_ = trace; }
    /// A careless player taps anywhere on the play field instead of aiming at buildings, so
    /// the tuning can be checked against someone who does not look (`TT_AUTOPLAY=careless`).
    void SetCareless(bool careless) { careless_ = careless; }

    /// `tumbletown --autoplay N`: the app's run with a player of `options.autoplay` stages,
    /// seeded with `options.seed`, printing to stdout and stderr. Returns the exit code.
    static int RunGame(const Options& options);

    /// Reads the game as it stands and queues this frame's input; false once the run is over.
    bool BeforeFrame(Scene& scene) override;
    /// Bookkeeping after the frame: stage records, the watchdog, the frame's wall time.
    void AfterFrame(Scene& scene) override;
    /// 0 when the stages were played; 1 when the watchdog gave up.
    int ExitCode() const override { return failed_ ? 1 : 0; }

    /// True once every stage has been played and its result left, or the run has failed.
    bool finished() const { return finished_; }
    const std::vector<StageRecord>& records() const { return records_; }
    /// The stage being played, or null between stages.
    const StageRecord* stageInPlay() const { return inStage_ ? &current_ : nullptr; }
    /// Game frames seen so far.
    int64_t frames() const { return frames_; }

    /// The line printed for a stage: no wall-clock figure, so equal runs print equal lines.
    static std::string StageLine(const StageRecord& r);
    /// p50, p95 and max of `milliseconds` (unsorted); zeros when empty.
    struct FrameStats {
        double p50 = 0, p95 = 0, max = 0;
    };
    static FrameStats Stats(std::vector<double> milliseconds);

private:
    enum class Step { Idle, Lifting };

    // The player's decisions, one per call: each returns true when it acted.
    bool Act(GameManager& gm);
    bool ActOnTitle(GameManager& gm);
    bool ActOnSelection(GameManager& gm);
    bool ActInMainGame(GameManager& gm);
    bool ActOnResult(GameManager& gm);
    bool BuyUpgrade(GameManager& gm);
    bool Aim(GameManager& gm);
    bool AimCarelessly(GameManager& gm);
    /// A tap on the play field's touch area, anywhere it is uncovered.
    bool TapPlayField(GameManager& gm);

    /// Whether a tap at the control's centre would reach it: shown, interactable, on screen,
    /// and the topmost control there.
    static bool Tappable(const Selectable* control);
    bool TapButton(const Selectable* control);
    void Tap(Vec2 pixels);
    /// Candidate world points to aim at: targets and boss cores first, else standing blocks.
    std::vector<Vec3> AimPoints(GameManager& gm) const;
    std::optional<Vec2> PlayFieldPixel(GameManager& gm, const Vec3& world) const;

    // Stage bookkeeping.
    void Track(GameManager* gm);
    void BeginStage(GameManager& gm);
    void EndStage(GameManager& gm);
    void FinishStage(GameManager& gm);
    void PrintFrameTimes(const StageRecord& r);
    /// Each scene entry ends with a save: its values go to the error stream, so a test that
    /// kills the process knows what the store must hold.
    void PrintEntry(const GameManager& gm);
    void Fail(const std::string& why);
    /// A compact picture of what a person would notice changing.
    std::string Signature(GameManager* gm) const;

    uint64_t Next();

    int stages_;
    uint64_t rng_;
    std::ostream& out_;
    std::ostream& err_;
    std::ostream* trace_ = nullptr;
    bool careless_ = false;
    float frameSeconds_;

    Step step_ = Step::Idle;
    Vec2 tapPixels_{0.0f};
    int gap_ = 0;
    int settled_ = 0;
    std::string screen_;  // the screen the settle count belongs to
    int wantedFireType_ = -1;
    /// Shots aimed at each target of the stage, so a repeated aim is corrected.
    std::map<const GameObject*, int> shotsAtTarget_;
    /// The target each of the last aim points belongs to (null: not a target).
    mutable std::vector<const GameObject*> aimTargets_;

    bool inStage_ = false;
    bool awaitingExit_ = false;  // a result is up; the record closes when it is left
    StageRecord current_;
    int lastShells_ = -1;
    int lastScene_ = -1;
    std::vector<StageRecord> records_;

    int64_t frames_ = 0;
    std::string lastSignature_;
    int64_t lastChangeFrame_ = 0;
    int64_t lastMilestoneFrame_ = 0;  // a stage began or ended
    bool finished_ = false;
    bool failed_ = false;
    std::chrono::steady_clock::time_point frameStart_{};
};

}  // namespace tt::app
